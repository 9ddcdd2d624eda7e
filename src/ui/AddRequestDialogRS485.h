#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
namespace Ui {
class AddRequestDialogRS485;
}

// Builds a Modbus RTU request: slave ID, function code, data address,
// quantity (or value to write) and the CRC. Refuses what the Modbus
// application protocol refuses, with its reason, and shows each hex field's
// value in decimal beside it.
class AddRequestDialogRS485 : public QDialog {
    Q_OBJECT
public:
    explicit AddRequestDialogRS485(QWidget *parent = nullptr);
    ~AddRequestDialogRS485() override;

    // The packet and its CRC as 16 hexadecimal digits; meaningful once OK is enabled.
    QString getRequest() const;

private:
    void _functionCodeChange(int index);
    // The selected function code, e.g. 3.
    uint _function() const;
    bool _writesCoil() const;
    // The second value as typed, or the coil state's four digits for function 05.
    QString _valueText() const;
    void _doCheck();
    // True when the fields gave a new CRC.
    bool _updateCrc();
    QString _getPacket() const;
    QString _CRC16(const QByteArray &bytes) const;

    std::unique_ptr<Ui::AddRequestDialogRS485> ui;
    QPushButton *okButton;
    QString crc16;
};

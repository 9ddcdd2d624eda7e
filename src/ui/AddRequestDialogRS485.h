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
// quantity (or value to write) and the CRC.
class AddRequestDialogRS485 : public QDialog {
    Q_OBJECT
public:
    explicit AddRequestDialogRS485(QWidget *parent = nullptr);
    ~AddRequestDialogRS485() override;

    // The packet and its CRC as 16 hexadecimal digits; meaningful once OK is enabled.
    QString getRequest() const;

private:
    void _functionCodeChange(int index);
    void _doCheck();
    // True when the fields gave a new CRC.
    bool _updateCrc();
    QString _getPacket() const;
    QString _CRC16(const QByteArray &bytes) const;

    std::unique_ptr<Ui::AddRequestDialogRS485> ui;
    QPushButton *okButton;
    QString crc16;
};

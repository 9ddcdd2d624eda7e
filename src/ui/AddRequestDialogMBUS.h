#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
namespace Ui {
class AddRequestDialogMBUS;
}

// Builds an M-Bus short frame: start 0x10, C field, A field, checksum, stop 0x16.
class AddRequestDialogMBUS : public QDialog {
    Q_OBJECT
public:
    explicit AddRequestDialogMBUS(QWidget *parent = nullptr);
    ~AddRequestDialogMBUS() override;

    // The frame as hexadecimal text, e.g. "105B015C16"; meaningful once OK is enabled.
    QString getRequest() const;

private:
    void _doCheck();

    std::unique_ptr<Ui::AddRequestDialogMBUS> ui;
    QPushButton *okButton;
    QString checksum;
};

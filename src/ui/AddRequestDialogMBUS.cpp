/*
 * Lets the user compose a short M-Bus request from two hexadecimal fields. Each edit runs one
 * check that refreshes the decimal hints, the status text, the stored checksum and the OK button
 * together. The request is later put together from the fields and that stored checksum, so both
 * belong to the same input.
 */
#include "AddRequestDialogMBUS.h"

#include "config/RequestBuilder.h"
#include "ui_addMBUSDialog.h"

#include <QPushButton>

using RequestBuilder::_pad;

AddRequestDialogMBUS::AddRequestDialogMBUS(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AddRequestDialogMBUS>())
{
    ui->setupUi(this);
    okButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    okButton->setEnabled(false);
    connect(ui->leCField, &QLineEdit::textChanged, this, &AddRequestDialogMBUS::_doCheck);
    connect(ui->leAField, &QLineEdit::textChanged, this, &AddRequestDialogMBUS::_doCheck);
}

AddRequestDialogMBUS::~AddRequestDialogMBUS() = default;

QString AddRequestDialogMBUS::getRequest() const
{
    // For C = 5B and A = 01 the stored checksum is 5C, the sum of both, so the text is 10 5B 01 5C
    // 16 without the spaces.
    return QStringLiteral("10") + _pad(ui->leCField->text(), 2) + _pad(ui->leAField->text(), 2)
        + checksum + QStringLiteral("16");
}

void AddRequestDialogMBUS::_doCheck()
{
    const QString c = ui->leCField->text();
    const QString a = ui->leAField->text();

    // C before A; the first bad field names the problem and the other is not looked at.
    for (const auto &[name, text] : {std::pair{QStringLiteral("leCField"), c}, {QStringLiteral("leAField"), a}}) {
        if (text.isEmpty())
            continue;
        if (!RequestBuilder::isHex(text)) {
            ui->lStatusText->setText(RequestBuilder::notHexStatus(name, text).translated());
            break;
        }
        ui->lStatusText->clear();
    }

    ui->lCFieldDecimal->setText(RequestBuilder::decimalHint(c));
    ui->lAFieldDecimal->setText(RequestBuilder::decimalHint(a));

    // Both fields have to pass: one valid field alone leaves the checksum empty and OK disabled.
    const bool complete = RequestBuilder::isHex(c) && RequestBuilder::isHex(a);
    // A checksum shown beside fields it was not computed from would be wrong.
    checksum = complete ? RequestBuilder::mbusChecksum(c, a) : QString();
    ui->leCheckSum->setText(complete ? QStringLiteral("0x") + checksum : QString());
    if (complete)
        ui->lStatusText->clear();
    okButton->setEnabled(complete);
}

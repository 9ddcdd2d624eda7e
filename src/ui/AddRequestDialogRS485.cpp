/*
 * Builds a Modbus request from the dialog's fields and keeps its CRC up to date. Each edit or
 * change of function code leads through _doCheck() to _updateCrc(), which reports bad input,
 * assembles the packet with _getPacket() and stores the CRC. Its result alone enables OK, so
 * getRequest() can append the stored CRC to a freshly assembled packet and both belong to the same
 * fields.
 */
#include "AddRequestDialogRS485.h"

#include "config/RequestBuilder.h"
#include "base/RunLog.h"
#include "ui_addRS485Dialog.h"

#include <QCoreApplication>
#include <QPushButton>

#include <array>

using RequestBuilder::_pad;

namespace {

// Modbus allows at most 2000 coils per read; the same bound is kept for all codes.
constexpr uint MAX_QUANTITY = 0x7D0;

// Label of the second data field, by item of the function-code list.
constexpr std::array<const char *, 6> QUANTITY_LABELS{
    QT_TRANSLATE_NOOP("MainWindow", "Num of coils"),
    QT_TRANSLATE_NOOP("MainWindow", "Num of inputs"),
    QT_TRANSLATE_NOOP("MainWindow", "Num of registers"),
    QT_TRANSLATE_NOOP("MainWindow", "Num of registers"),
    QT_TRANSLATE_NOOP("MainWindow", "Num of coils"),
    QT_TRANSLATE_NOOP("MainWindow", "Num of registers"),
};

} // namespace

AddRequestDialogRS485::AddRequestDialogRS485(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AddRequestDialogRS485>())
{
    ui->setupUi(this);
    okButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    okButton->setEnabled(false);
    connect(ui->cbFunctionCode, QOverload<int>::of(&QComboBox::currentIndexChanged),
            this, &AddRequestDialogRS485::_functionCodeChange);
    for (QLineEdit *field : {ui->leSlaveID, ui->leData1, ui->leData2})
        connect(field, &QLineEdit::textChanged, this, &AddRequestDialogRS485::_doCheck);
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it.
AddRequestDialogRS485::~AddRequestDialogRS485() = default;

QString AddRequestDialogRS485::getRequest() const
{
    return _getPacket() + crc16;
}

void AddRequestDialogRS485::_functionCodeChange(int index)
{
    // at() throws for an index outside the table, so the labels must match the items of the
    // function-code list in number and order.
    ui->lData2->setText(QCoreApplication::translate("MainWindow", QUANTITY_LABELS.at(static_cast<size_t>(index))));
    // The function code is part of the packet, so the CRC changes with it even when no field was
    // edited.
    _doCheck();
}

void AddRequestDialogRS485::_doCheck()
{
    okButton->setEnabled(_updateCrc());
}

bool AddRequestDialogRS485::_updateCrc()
{
    const QString address = ui->leData1->text();
    const QString quantity = ui->leData2->text();

    if (!address.isEmpty() && !RequestBuilder::isHex(address)) {
        // A bad address still lets the packet check below log its own line.
        ui->lStatusText->setText(RequestBuilder::notHexStatus(QStringLiteral("leData1"), address).translated());
    } else {
        if (!address.isEmpty())
            ui->lStatusText->clear();
        if (!quantity.isEmpty()) {
            // A quantity that is not hexadecimal does not return here; the packet check below
            // refuses it. Only the limit needs its own return, since 7D1 (2001) is valid
            // hexadecimal and would pass that check, while 7D0 (2000) is allowed.
            if (!RequestBuilder::isHex(quantity)) {
                ui->lStatusText->setText(RequestBuilder::notHexStatus(QStringLiteral("leData2"), quantity).translated());
            } else if (quantity.toUInt(nullptr, 16) > MAX_QUANTITY) {
                ui->lStatusText->setText(ui->lData2->text() + QLatin1Char(' ')
                                         + QCoreApplication::translate("MainWindow", "can be max")
                                         + QStringLiteral(" 0x7D0 (2000)!"));
                return false;
            } else {
                ui->lStatusText->clear();
            }
        }
    }

    if (address.isEmpty() || quantity.isEmpty())
        return false;
    const QString packet = _getPacket();
    // The slave ID has no check of its own, so a bad one is caught here and goes to the run log,
    // not to the status text.
    if (!RequestBuilder::isHex(packet)) {
        print("Modbus packet is not hexadecimal: ", packet);
        return false;
    }
    // The CRC is taken over the bytes the digits stand for, not over the text.
    crc16 = _CRC16(QByteArray::fromHex(packet.toLatin1()));
    ui->leCRC->setText(QStringLiteral("0x") + crc16);
    ui->lStatusText->clear();
    return true;
}

QString AddRequestDialogRS485::_getPacket() const
{
    // The widths 2, 2, 4 and 4 make 12 digits, or 6 bytes; the four CRC digits bring the request
    // to 16.
    return _pad(ui->leSlaveID->text(), 2)
        + _pad(RequestBuilder::functionCode(ui->cbFunctionCode->currentText()), 2)
        + _pad(ui->leData1->text(), 4) + _pad(ui->leData2->text(), 4);
}

QString AddRequestDialogRS485::_CRC16(const QByteArray &bytes) const
{
    const quint16 crc = RequestBuilder::crc16(bytes);
    const QString digits = RequestBuilder::crcDigits(crc);
    print("CRC16", crc, digits);
    return digits;
}

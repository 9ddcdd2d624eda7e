/*
 * Composes a Modbus RTU request from a slave ID, a function code, an address and a second value,
 * which is typed or, for the single-coil write, picked from a list. Edits of the fields and of
 * both lists end in one check, which validates the input, shows the first problem and either
 * stores a fresh CRC and enables OK, or clears the CRC and disables it. The request is the packet
 * rebuilt from the controls plus the stored CRC.
 */
#include "AddRequestDialogRS485.h"

#include "config/RequestBuilder.h"
#include "base/RunLog.h"
#include "ui_addRS485Dialog.h"

#include <QPushButton>

#include <optional>

using RequestBuilder::_pad;

AddRequestDialogRS485::AddRequestDialogRS485(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AddRequestDialogRS485>())
{
    ui->setupUi(this);
    okButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    okButton->setEnabled(false);
    connect(ui->cbFunctionCode, QOverload<int>::of(&QComboBox::currentIndexChanged),
            this, &AddRequestDialogRS485::_functionCodeChange);
    connect(ui->cbCoilState, QOverload<int>::of(&QComboBox::currentIndexChanged),
            this, &AddRequestDialogRS485::_doCheck);
    for (QLineEdit *field : {ui->leSlaveID, ui->leData1, ui->leData2})
        connect(field, &QLineEdit::textChanged, this, &AddRequestDialogRS485::_doCheck);
    // The label and the field of the second value follow the selected code from the start.
    _functionCodeChange(ui->cbFunctionCode->currentIndex());
}

AddRequestDialogRS485::~AddRequestDialogRS485() = default;

QString AddRequestDialogRS485::getRequest() const
{
    return _getPacket() + crc16;
}

uint AddRequestDialogRS485::_function() const
{
    // The digits taken from the list entry are read as base 16, so "10" means 16; text that is not
    // a number gives 0.
    return RequestBuilder::functionCode(ui->cbFunctionCode->currentText()).toUInt(nullptr, 16);
}

bool AddRequestDialogRS485::_writesCoil() const
{
    return _function() == RequestBuilder::WRITE_SINGLE_COIL;
}

QString AddRequestDialogRS485::_valueText() const
{
    if (!_writesCoil())
        return ui->leData2->text();
    // Function 05 writes only Off or On; any other value is refused by the slave.
    const uint value = ui->cbCoilState->currentIndex() == 1 ? RequestBuilder::COIL_ON : RequestBuilder::COIL_OFF;
    // Four digits, padded with zeros: 0 becomes 0000 and 0xFF00 becomes FF00.
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

void AddRequestDialogRS485::_functionCodeChange(int)
{
    ui->lData2->setText(RequestBuilder::valueLabel(_function()).translated());
    ui->leData2->setVisible(!_writesCoil());
    ui->cbCoilState->setVisible(_writesCoil());
    // Checked again after the switch, since the code decides which control supplies the value and
    // which limits apply to it.
    _doCheck();
}

void AddRequestDialogRS485::_doCheck()
{
    const bool built = _updateCrc();
    if (!built) {
        // Never a CRC of other fields beside these.
        crc16.clear();
        ui->leCRC->clear();
    }
    okButton->setEnabled(built);
}

bool AddRequestDialogRS485::_updateCrc()
{
    const QString slave = ui->leSlaveID->text();
    const QString address = ui->leData1->text();
    const QString value = _valueText();
    ui->lSlaveIDDecimal->setText(RequestBuilder::decimalHint(slave));
    ui->lData1Decimal->setText(RequestBuilder::decimalHint(address));
    ui->lData2Decimal->setText(_writesCoil() ? QString() : RequestBuilder::decimalHint(value));

    // The first refusal is shown; a slave ID that is not hex is only logged, below.
    std::optional<UiText> problem;
    // An empty slave ID is judged as 0, because toUInt gives 0 for empty text; slaveProblem then
    // decides about it.
    if (!address.isEmpty() && !RequestBuilder::isHex(address))
        problem = RequestBuilder::notHexStatus(QStringLiteral("leData1"), address);
    else if (!value.isEmpty() && !RequestBuilder::isHex(value))
        problem = RequestBuilder::notHexStatus(QStringLiteral("leData2"), value);
    else if (slave.isEmpty() || RequestBuilder::isHex(slave))
        problem = RequestBuilder::slaveProblem(_function(), slave.toUInt(nullptr, 16));
    if (!problem && !value.isEmpty())
        problem = RequestBuilder::valueProblem(_function(), value.toUInt(nullptr, 16));
    ui->lStatusText->setText(problem ? problem->translated() : QString());

    // An empty address or value blocks the request without a message of its own.
    if (problem || address.isEmpty() || value.isEmpty())
        return false;
    const QString packet = _getPacket();
    // Address and value have passed by now; this is where a slave ID that is not hexadecimal is
    // stopped.
    if (!RequestBuilder::isHex(packet)) {
        print("Modbus packet is not hexadecimal: ", packet);
        return false;
    }
    // The CRC covers the bytes, not their text: slave 01, function 03, address 0000 and quantity
    // 0001 give 12 digits, thus six bytes.
    crc16 = _CRC16(QByteArray::fromHex(packet.toLatin1()));
    ui->leCRC->setText(QStringLiteral("0x") + crc16);
    return true;
}

QString AddRequestDialogRS485::_getPacket() const
{
    return _pad(ui->leSlaveID->text(), 2)
        + _pad(RequestBuilder::functionCode(ui->cbFunctionCode->currentText()), 2)
        + _pad(ui->leData1->text(), 4) + _pad(_valueText(), 4);
}

QString AddRequestDialogRS485::_CRC16(const QByteArray &bytes) const
{
    const quint16 crc = RequestBuilder::crc16(bytes);
    const QString digits = RequestBuilder::crcDigits(crc);
    print("CRC16", crc, digits);
    return digits;
}

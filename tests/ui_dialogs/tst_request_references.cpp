#include "config/RequestBuilder.h"
#include "ui/AddRequestDialogMBUS.h"
#include "ui/AddRequestDialogRS485.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#ifdef MOVRANT_HAVE_LIBMODBUS
#include <modbus.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <memory>
#include <optional>

// The requests the two dialogs build, compared with implementations written
// by others: Modbus RTU requests with libmodbus, which builds them from its
// own calls (modbus_read_registers...) and sends them on a pseudo-terminal
// whose far end this test reads; M-Bus short frames with a builder written
// here from EN 13757-2 (start 10, C, A, checksum (C + A) mod 256, stop 16).
namespace {

QLineEdit *edit(QDialog &dialog, const char *name) { return dialog.findChild<QLineEdit *>(name); }
bool okEnabled(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled();
}

QString hex(uint value) { return QString::number(value, 16).toUpper(); }

// EN 13757-2 short frame, written from the standard, not from the dialog's code.
QByteArray shortFrame(quint8 c, quint8 a)
{
    const char frame[] = {0x10, static_cast<char>(c), static_cast<char>(a), static_cast<char>((c + a) % 256), 0x16};
    return QByteArray(frame, sizeof frame);
}

#ifdef MOVRANT_HAVE_LIBMODBUS

// The dialog's request for these values, typed as a user types them; none
// when the dialog refuses them.
std::optional<QByteArray> dialogRequest(uint slave, uint function, uint address, uint value)
{
    AddRequestDialogRS485 dialog;
    dialog.findChild<QComboBox *>("cbFunctionCode")->setCurrentIndex(static_cast<int>(function) - 1);
    edit(dialog, "leSlaveID")->setText(hex(slave));
    edit(dialog, "leData1")->setText(hex(address));
    if (function == RequestBuilder::WRITE_SINGLE_COIL)
        dialog.findChild<QComboBox *>("cbCoilState")->setCurrentIndex(value == RequestBuilder::COIL_ON ? 1 : 0);
    else
        edit(dialog, "leData2")->setText(hex(value));
    if (!okEnabled(dialog))
        return std::nullopt;
    return QByteArray::fromHex(dialog.getRequest().toLatin1());
}

// libmodbus on the slave side of a pseudo-terminal pair; what it sends is
// read back from the master side.
class LibmodbusMaster {
public:
    bool open(QString *error)
    {
        m_pty = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_pty < 0 || ::grantpt(m_pty) != 0 || ::unlockpt(m_pty) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_ctx = modbus_new_rtu(::ptsname(m_pty), 115200, 'N', 8, 1);
        if (!m_ctx || modbus_connect(m_ctx) != 0) {
            *error = QStringLiteral("libmodbus: ") + QString::fromLocal8Bit(modbus_strerror(errno));
            return false;
        }
        // Nobody answers: each call gives up after this long, once its request is out.
        modbus_set_response_timeout(m_ctx, 0, 1000);
        return true;
    }
    ~LibmodbusMaster()
    {
        if (m_ctx) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
        if (m_pty >= 0)
            ::close(m_pty);
    }

    // The request libmodbus sends for these values; none, with its reason,
    // when it refuses to build it.
    std::optional<QByteArray> request(uint slave, uint function, uint address, uint value, QString *refusal)
    {
        if (modbus_set_slave(m_ctx, static_cast<int>(slave)) != 0) {
            *refusal = QString::fromLocal8Bit(modbus_strerror(errno));
            return std::nullopt;
        }
        uint8_t bits[MODBUS_MAX_READ_BITS];
        uint16_t registers[MODBUS_MAX_READ_REGISTERS];
        const int addr = static_cast<int>(address);
        const int nb = static_cast<int>(value);
        errno = 0;
        switch (function) {
        case RequestBuilder::READ_COILS:
            modbus_read_bits(m_ctx, addr, nb, bits);
            break;
        case RequestBuilder::READ_INPUTS:
            modbus_read_input_bits(m_ctx, addr, nb, bits);
            break;
        case RequestBuilder::READ_HOLDING_REGISTERS:
            modbus_read_registers(m_ctx, addr, nb, registers);
            break;
        case RequestBuilder::READ_INPUT_REGISTERS:
            modbus_read_input_registers(m_ctx, addr, nb, registers);
            break;
        case RequestBuilder::WRITE_SINGLE_COIL:
            modbus_write_bit(m_ctx, addr, value == RequestBuilder::COIL_ON ? 1 : 0);
            break;
        default:
            modbus_write_register(m_ctx, addr, static_cast<uint16_t>(value));
            break;
        }
        // Every call fails, since no slave answers; a refusal sends nothing.
        if (errno == EMBMDATA || errno == EINVAL) {
            *refusal = QString::fromLocal8Bit(modbus_strerror(errno));
            return std::nullopt;
        }
        return readSent(8);
    }

private:
    // Waits for the bytes as they arrive; the limit only ends a broken run.
    QByteArray readSent(int count)
    {
        QByteArray sent;
        while (sent.size() < count) {
            pollfd ready{m_pty, POLLIN, 0};
            if (::poll(&ready, 1, 10000) != 1)
                break;
            char buffer[64];
            const ssize_t got = ::read(m_pty, buffer, sizeof buffer);
            if (got <= 0)
                break;
            sent.append(buffer, static_cast<int>(got));
        }
        return sent;
    }

    int m_pty = -1;
    modbus_t *m_ctx = nullptr;
};

#endif

} // namespace

class TestRequestReferences : public QObject {
    Q_OBJECT

private slots:
    // Every combination of the table; the standard's own refusals are listed
    // in the rows, and libmodbus must refuse the same ones where it checks them.
    void modbusAgreesWithLibmodbus_data()
    {
        QTest::addColumn<uint>("function");
        QTest::addColumn<QList<uint>>("values");
        QTest::addColumn<QList<uint>>("refusedValues");
        QTest::newRow("01 read coils") << 1U << QList<uint>{1, 125, 2000} << QList<uint>{0, 2001};
        QTest::newRow("02 read inputs") << 2U << QList<uint>{1, 125, 2000} << QList<uint>{0, 2001};
        QTest::newRow("03 read holding registers") << 3U << QList<uint>{1, 125} << QList<uint>{0, 126, 2000};
        QTest::newRow("04 read input registers") << 4U << QList<uint>{1, 125} << QList<uint>{0, 126, 2000};
        QTest::newRow("05 write coil") << 5U << QList<uint>{0x0000, 0xFF00} << QList<uint>{};
        QTest::newRow("06 write register") << 6U << QList<uint>{0, 1, 125, 2000, 0x7D1, 0xFFFF} << QList<uint>{};
    }
    void modbusAgreesWithLibmodbus()
    {
#ifndef MOVRANT_HAVE_LIBMODBUS
        QSKIP("libmodbus is not installed (Debian package libmodbus-dev; tools/dev.sh installs it)");
#else
        QFETCH(uint, function);
        QFETCH(QList<uint>, values);
        QFETCH(QList<uint>, refusedValues);
        LibmodbusMaster libmodbus;
        QString error;
        QVERIFY2(libmodbus.open(&error), qPrintable(error));

        const QList<uint> slaves{1, 17, 247};
        const QList<uint> addresses{0, 1, 40001, 65535};
        int compared = 0;
        for (const uint slave : slaves) {
            for (const uint address : addresses) {
                for (const uint value : values + refusedValues) {
                    const QString row = QStringLiteral("slave %1, address %2, value %3").arg(slave).arg(address).arg(value);
                    const std::optional<QByteArray> ours = dialogRequest(slave, function, address, value);
                    QString refusal;
                    const std::optional<QByteArray> theirs = libmodbus.request(slave, function, address, value, &refusal);
                    if (refusedValues.contains(value)) {
                        QVERIFY2(!ours, qPrintable(row + ": the dialog builds it"));
                        if (value != 0)  // libmodbus does not check for a quantity of 0
                            QVERIFY2(!theirs, qPrintable(row + ": libmodbus builds it"));
                        continue;
                    }
                    QVERIFY2(theirs, qPrintable(row + ": libmodbus refuses: " + refusal));
                    QVERIFY2(ours, qPrintable(row + ": the dialog refuses it"));
                    QVERIFY2(*ours == *theirs,
                             qPrintable(row + ": " + ours->toHex().toUpper() + " against " + theirs->toHex().toUpper()));
                    ++compared;
                }
            }
        }
        QCOMPARE(compared, slaves.size() * addresses.size() * values.size());
#endif
    }

    // Slave IDs the standard reserves: both refuse them, for every code.
    void reservedSlavesRefusedByBoth()
    {
#ifndef MOVRANT_HAVE_LIBMODBUS
        QSKIP("libmodbus is not installed (Debian package libmodbus-dev; tools/dev.sh installs it)");
#else
        LibmodbusMaster libmodbus;
        QString error;
        QVERIFY2(libmodbus.open(&error), qPrintable(error));
        for (uint function = 1; function <= 6; ++function) {
            for (const uint slave : {248U, 255U}) {
                QString refusal;
                QVERIFY(!dialogRequest(slave, function, 0, 1));
                QVERIFY(!libmodbus.request(slave, function, 0, 1, &refusal));
            }
            // A broadcast is sent by both for a write, refused by the dialog for a read.
            QString refusal;
            const std::optional<QByteArray> theirs = libmodbus.request(0, function, 0, 1, &refusal);
            QVERIFY2(theirs, qPrintable(refusal));
            const std::optional<QByteArray> ours = dialogRequest(0, function, 0, 1);
            if (function == RequestBuilder::WRITE_SINGLE_REGISTER)
                QCOMPARE(ours, theirs);
            else if (function != RequestBuilder::WRITE_SINGLE_COIL)
                QVERIFY(!ours);
        }
#endif
    }

    // What the dialog builds, what the core reads back and the refusals all
    // hold for the same bytes.
    void coreFrameMatchesTheDialog()
    {
        const RequestBuilder::ModbusRequest request{0x11, 3, 0x6B, 3};
        QCOMPARE(RequestBuilder::modbusFrame(request), QByteArray::fromHex("1103006B00037687"));
        const std::optional<RequestBuilder::ModbusRequest> back =
            RequestBuilder::parseModbusFrame(QByteArray::fromHex("01050000FF008C3A"));
        QVERIFY(back);
        QCOMPARE(back->value, RequestBuilder::COIL_ON);
        QVERIFY(!RequestBuilder::parseModbusFrame(QByteArray::fromHex("01050000FF008C3B")));
        QVERIFY(!RequestBuilder::parseModbusFrame(QByteArray::fromHex("105BFE5916")));
    }

    // C over every value with the A fields in use, and A over every value
    // with common C fields (SND_NKE 40, REQ_UD2 5B and 7B).
    void mbusShortFramesFollowTheStandard()
    {
        QList<QPair<quint8, quint8>> fields;
        for (int v = 0; v < 256; ++v) {
            for (const quint8 a : {0x00, 0x01, 0x5B, 0xFD, 0xFE, 0xFF})
                fields.append({static_cast<quint8>(v), a});
            for (const quint8 c : {0x40, 0x5B, 0x7B})
                fields.append({c, static_cast<quint8>(v)});
        }
        AddRequestDialogMBUS dialog;
        for (const auto &[c, a] : fields) {
            // One digit where one is enough, as a user types it.
            edit(dialog, "leCField")->setText(hex(c));
            edit(dialog, "leAField")->setText(hex(a));
            QVERIFY(okEnabled(dialog));
            const QByteArray ours = QByteArray::fromHex(dialog.getRequest().toLatin1());
            QVERIFY2(ours == shortFrame(c, a), qPrintable(QStringLiteral("C %1, A %2: %3").arg(c).arg(a).arg(dialog.getRequest())));
        }
        QCOMPARE(shortFrame(0x5B, 0xFE), QByteArray::fromHex("105BFE5916"));
    }
};

QTEST_MAIN(TestRequestReferences)
#include "tst_request_references.moc"

/*
 * Checks the Telnet encoder and the stream reader of the COM-PORT-OPTION against byte sequences
 * written out in hex. Each test is a pair: the function ending in _data fills a table, and the one
 * of the same name runs once for each row. The client half compares finished byte arrays. The
 * server half feeds a row's segments in turn to one TelnetReader and compares what has gathered in
 * one Output, so state kept across segment borders is tested too.
 */
#include "link/Rfc2217.h"

#include <QtTest>

using namespace rfc2217;

namespace {

// fromHex skips characters that are not hex digits. The literals written side by side in the rows
// are joined by the compiler first, so the splits merely group bytes for the reader.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

} // namespace

// QTest keeps column values by their meta type, which is how dataBefore gets from the table to
// QFETCH.
Q_DECLARE_METATYPE(QList<int>)

// The byte sequences of the Telnet COM-PORT-OPTION, as a serial server reads
// and writes them.
class TestRfc2217 : public QObject {
    Q_OBJECT
private slots:
    void clientSequences_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        // WILL COM-PORT, WILL/DO BINARY, WILL/DO SUPPRESS-GO-AHEAD; then
        // SET-BAUDRATE 115200, SET-DATASIZE 8, SET-PARITY NONE, SET-STOPSIZE 1,
        // SET-CONTROL no flow control.
        QTest::newRow("opening") << opening()
                                 << hex("fffb2c" "fffb00" "fffd00" "fffb03" "fffd03"
                                        "fffa2c010001c200fff0" "fffa2c0208fff0" "fffa2c0301fff0"
                                        "fffa2c0401fff0" "fffa2c0501fff0");
        QTest::newRow("purge both buffers") << purgeBothBuffers() << hex("fffa2c0c03fff0");
        // The value ends in two 0xFF and goes out as 0000ffffffff. The closing fff0 is a command,
        // so its 0xFF stays single.
        QTest::newRow("value holding 0xFF is escaped")
            << subnegotiation({SET_BAUDRATE, hex("0000ffff")}) << hex("fffa2c010000ffffffff" "fff0");
        QTest::newRow("data without 0xFF unchanged") << escapeData("CONFIG\r\n") << QByteArray("CONFIG\r\n");
        // Three of the four bytes are 0xFF, so seven bytes come out.
        QTest::newRow("every 0xFF doubled") << escapeData(hex("ff00ffff")) << hex("ffff00ffffffff");
        QTest::newRow("ping frame") << escapeData(QByteArray("CONFIG") + QByteArray(2, char(0xFF)))
                                    << QByteArray("CONFIG") + QByteArray(4, char(0xFF));
    }
    void clientSequences()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    // What the server sends, cut into segments anywhere: the data, the
    // replies in order with their place in the data, and the client's answers.
    void serverStream_data()
    {
        QTest::addColumn<QList<QByteArray>>("segments");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("replies");  // command, value: one per line
        // One number for each reply: how many data bytes came before it in the stream, counted
        // after unescaping.
        QTest::addColumn<QList<int>>("dataBefore");
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<bool>("refused");

        // What ser2net sends on accepting a connection: SGA, ECHO, BINARY, COM-PORT.
        const QByteArray ser2netGreeting = hex("fffb03" "fffd03" "fffb01" "fffe01" "fffd00" "fffb00" "fffd2c");
        // WILL ECHO (fffb01) draws DONT ECHO (fffe01). The other offers and requests match what
        // opening() announces, and answering an agreement again could start an endless exchange.
        QTest::newRow("ser2net greeting: only ECHO is refused")
            << QList<QByteArray>{ser2netGreeting} << QByteArray() << QByteArray() << QList<int>{} << hex("fffe01")
            << false;
        // A WILL is refused with DONT and a DO with WONT. The reader has to remember which
        // refusals it has given, or the second copy would be answered too.
        QTest::newRow("a repeated request is answered once")
            << QList<QByteArray>{hex("fffb01fffb01fffd18fffd18")} << QByteArray() << QByteArray() << QList<int>{}
            << hex("fffe01fffc18") << false;
        QTest::newRow("escaped 0xFF in data")
            << QList<QByteArray>{hex("41ffff42")} << hex("41ff42") << QByteArray() << QList<int>{} << QByteArray()
            << false;
        // A 0xFF at the end of a segment is ambiguous, so the reader must hold it until the next
        // byte tells data from command.
        QTest::newRow("escape split between segments")
            << QList<QByteArray>{hex("41ff"), hex("ff42")} << hex("41ff42") << QByteArray() << QList<int>{}
            << QByteArray() << false;
        // A server's reply carries the client's command plus 100: SET-BAUDRATE 1 comes back as
        // 101, which is 0x65.
        QTest::newRow("replies to the line settings")
            << QList<QByteArray>{hex("fffa2c6b00fff0" "fffa2c650001c200fff0" "fffa2c6608fff0")} << QByteArray()
            << QByteArray("6b 00\n65 0001c200\n66 08\n") << QList<int>{0, 0, 0} << QByteArray() << false;
        // The cuts fall even between the two bytes of the closing fff0. AB precedes the reply and
        // CD follows it, hence the place 2.
        QTest::newRow("purge reply between data, split everywhere")
            << QList<QByteArray>{hex("4142ff"), hex("fa"), hex("2c"), hex("70"), hex("03ff"), hex("f04344")}
            << QByteArray("ABCD") << QByteArray("70 03\n") << QList<int>{2} << QByteArray() << false;
        QTest::newRow("escaped 0xFF inside a reply")
            << QList<QByteArray>{hex("fffa2c650000ffffffff" "fff0")} << QByteArray() << QByteArray("65 0000ffff\n")
            << QList<int>{0} << QByteArray() << false;
        QTest::newRow("NOP and go-ahead carry nothing")
            << QList<QByteArray>{hex("41fff142fff943")} << QByteArray("ABC") << QByteArray() << QList<int>{}
            << QByteArray() << false;
        QTest::newRow("server refuses COM-PORT")
            << QList<QByteArray>{hex("fffe2c")} << QByteArray() << QByteArray() << QList<int>{} << QByteArray()
            << true;
        // Its bytes are not kept while its end is awaited: a server sending
        // one without end costs no memory.
        QTest::newRow("overlong subnegotiation ignored, data after it kept")
            << QList<QByteArray>{hex("fffa2c65"), QByteArray(100000, 'x'), hex("fff041")} << QByteArray("A")
            << QByteArray() << QList<int>{} << QByteArray() << false;
        // The option byte 2c and the command byte 65 count towards the limit, which leaves two
        // bytes fewer for the value.
        QTest::newRow("longest subnegotiation kept")
            << QList<QByteArray>{hex("fffa2c65") + QByteArray(MAX_SUBNEGOTIATION_BYTES - 2, 'x') + hex("fff0")}
            << QByteArray() << "65 " + QByteArray(MAX_SUBNEGOTIATION_BYTES - 2, 'x').toHex() + "\n" << QList<int>{0}
            << QByteArray() << false;
        QTest::newRow("other option's subnegotiation ignored")
            << QList<QByteArray>{hex("fffa1801fff0" "41")} << QByteArray("A") << QByteArray() << QList<int>{}
            << QByteArray() << false;
    }
    void serverStream()
    {
        QFETCH(QList<QByteArray>, segments);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, replies);
        QFETCH(QList<int>, dataBefore);
        QFETCH(QByteArray, answers);
        QFETCH(bool, refused);

        TelnetReader reader;
        TelnetReader::Output output;
        // Output is never cleared between segments: read adds to what earlier calls left there.
        for (const QByteArray &segment : segments)
            reader.read(segment, &output);
        QCOMPARE(output.data.toHex(), data.toHex());
        QByteArray seen;
        QList<int> places;
        for (const TelnetReader::Reply &reply : output.replies) {
            // Gives each reply the form of the replies column, for example "65 0001c200" and a
            // line feed.
            seen += QByteArray(1, static_cast<char>(reply.command.command)).toHex() + ' ' + reply.command.value.toHex()
                    + '\n';
            places << reply.dataBefore;
        }
        QCOMPARE(seen, replies);
        QCOMPARE(places, dataBefore);
        QCOMPARE(output.answers.toHex(' '), answers.toHex(' '));
        QCOMPARE(output.comPortRefused, refused);
    }
};

QTEST_GUILESS_MAIN(TestRfc2217)
#include "tst_rfc2217.moc"

#include "CliOptions.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Report.h"
#include "journal/Journal.h"

#include <cstdio>

namespace {

// Standard output through its own buffer: records are written as they are
// read, and a million of them must not cost a million system calls.
void writeOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// The text output's header row, naming textLine's columns.
const QString TEXT_HEADER = QStringLiteral("TIME\tOPERATION\tRESULT\tDEVEUI\tPORT\tSTATION\tUSER\tBACKUP\tREASON\n");

// One line a record: time, operation, result, DEVEUI, port, station, user,
// backup, reason; "-" for what is unknown.
QString textLine(const JournalRecord &record)
{
    // The dash keeps the tab-separated columns in place: without a DEVEUI the fourth field is "-"
    // and the port stays fifth.
    const auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    QString line = QStringList{journalTimeText(record.time), record.operation, record.result, orDash(record.devEui),
                               orDash(record.port), record.station, record.user, orDash(record.backupFile)}
                       .join(QLatin1Char('\t'));
    if (!record.reason.isEmpty())
        line += QLatin1Char('\t') + record.reason;
    return line + QLatin1Char('\n');
}

// A JSON array written one element at a time, laid out as an indented
// document of the whole array would be.
class JsonArrayOut {
public:
    void add(const JournalRecord &record)
    {
        m_text = m_count++ == 0 ? QByteArrayLiteral("[\n    ") : QByteArrayLiteral(",\n    ");
        appendJournalRecordJson(m_text, record, 1);
        std::fwrite(m_text.constData(), 1, static_cast<std::size_t>(m_text.size()), stdout);
    }
    void finish() { std::fputs(m_count == 0 ? "[\n]\n" : "\n]\n", stdout); }

private:
    qint64 m_count = 0;
    QByteArray m_text;  // one element's, its buffer kept from one to the next
};

} // namespace

int runJournal(const CliRequest &request)
{
    QString error;
    JsonArrayOut json;
    QByteArray csvLine;  // its buffer kept from one record to the next
    qint64 written = 0;
    // Nothing reaches standard output when the journal cannot be read at all.
    const auto headerOnce = [&] {
        if (!request.json && written++ == 0)
            writeOut(request.csv ? journalCsvHeader() : TEXT_HEADER);
    };
    const bool read = visitJournal(
        {request.journal}, {request.device, request.since},
        [&](const JournalRecord &record) {
            headerOnce();
            if (request.json) {
                json.add(record);
            } else if (request.csv) {
                csvLine.clear();
                appendJournalCsvLine(csvLine, record);
                std::fwrite(csvLine.constData(), 1, static_cast<std::size_t>(csvLine.size()), stdout);
            } else {
                writeOut(textLine(record));
            }
        },
        &error);
    if (read) {
        headerOnce();
        if (request.json)
            json.finish();
    }
    std::fflush(stdout);
    if (!read)
        return report::failure(exitcode::FAILED, QStringLiteral("journal: ") + error);
    return exitcode::OK;
}

#include "CliOptions.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Report.h"
#include "journal/Journal.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

void writeOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The text output's header row, naming textLine's columns.
const QString TEXT_HEADER = QStringLiteral("TIME\tOPERATION\tRESULT\tDEVEUI\tPORT\tSTATION\tUSER\tBACKUP\tREASON\n");

// One line a record: time, operation, result, DEVEUI, port, station, user,
// backup, reason; "-" for what is unknown.
QString textLine(const JournalRecord &record)
{
    const auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    QString line = QStringList{journalTimeText(record.time), record.operation, record.result, orDash(record.devEui),
                               orDash(record.port), record.station, record.user, orDash(record.backupFile)}
                       .join(QLatin1Char('\t'));
    if (!record.reason.isEmpty())
        line += QLatin1Char('\t') + record.reason;
    return line + QLatin1Char('\n');
}

} // namespace

int runJournal(const CliRequest &request)
{
    QString error;
    const std::optional<QList<JournalRecord>> records =
        readJournal({request.journal}, {request.device, request.since}, &error);
    if (!records)
        return report::failure(exitcode::FAILED, QStringLiteral("journal: ") + error);
    if (request.json) {
        QJsonArray array;
        for (const JournalRecord &record : *records)
            array.append(journalRecordJson(record));
        writeOut(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return exitcode::OK;
    }
    QString text = request.csv ? journalCsvHeader() : TEXT_HEADER;
    for (const JournalRecord &record : *records)
        text += request.csv ? journalCsvLine(record) : textLine(record);
    writeOut(text);
    return exitcode::OK;
}

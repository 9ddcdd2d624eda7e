// A second station for the journal tests: appends COUNT records to URL,
// waiting in SPOOL when the server is away, and prints one line per record:
// its outcome (stored, waiting, failed).
#include "journal/Journal.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: journal-append URL SPOOL COUNT TAG\n");
        return 2;
    }
    const Result<JournalTarget> target = parseJournalUrl(arguments.at(1));
    if (!target) {
        std::fprintf(stderr, "%s\n", qPrintable(target.failure().text.source()));
        return 2;
    }
    const JournalPlace place{*target, arguments.at(2)};
    const int count = arguments.at(3).toInt();
    for (int i = 0; i < count; ++i) {
        JournalRecord record = newJournalRecord(journalfrontend::COMMAND_LINE, journalop::WRITE);
        record.result = journalresult::OK;
        record.devEui = arguments.at(4);
        record.port = QString::number(i);
        const JournalAppend appended = appendToJournal(place, record);
        const char *outcome = appended.outcome == JournalAppend::Outcome::Stored    ? "stored"
                              : appended.outcome == JournalAppend::Outcome::Waiting ? "waiting"
                                                                                     : "failed";
        std::printf("%s %s\n", outcome, qPrintable(appended.detail));
    }
    return 0;
}

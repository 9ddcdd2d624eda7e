#pragma once

#include "journal/JournalTarget.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The parsed command line of movrant-cli.
struct CliRequest {
    QStringList command;  // e.g. {"lua", "upload"}
    QStringList files;    // the command's file arguments
    QString port;         // the first --port
    QStringList ports;    // every --port
    QString output;       // -o
    QString mode;         // --mode, upper case
    QString logDir = QStringLiteral("log");
    QString compilerDir;  // empty: searched for (LuaCompilerSetup::find)
    JournalTarget journal;  // --journal, checked
    QString device;         // journal --device
    QDateTime since;        // journal --since (UTC); invalid: from the start
    QString format;         // lorawan-export --format: csv or lora-query
    bool csv = false;
    bool json = false;
    bool nbiot = false;
    bool force = false;
    bool debug = false;   // -v: the run log echoed to standard error
    bool quiet = false;
    bool version = false;
    QString helpText;  // not empty: the help asked for, and nothing else
};

struct CliParse {
    std::optional<CliRequest> request;
    QString error;  // one line, when there is no request
};

// The commands that serve several converters at once when --port is given
// more than once (lorawan-export reads one after another).
bool servesSeveralPorts(const QStringList &command);

// `arguments` holds the program name first, as argv does.
CliParse parseCommandLine(const QStringList &arguments);

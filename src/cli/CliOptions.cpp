/*
 * Turns the program's arguments into a checked CliRequest or a one-line error. parseCommandLine()
 * reads the options, returns early for help and version, and checks the journal address and the
 * date. applyShape() then matches the remaining words against the table of commands and checks
 * files, ports and the options the command depends on. The first problem found ends the parse, and
 * the half-filled request is dropped.
 */
#include "CliOptions.h"

#include "link/SerialLineAddress.h"

#include <QCommandLineParser>

namespace {

// What one command demands. `files` is an exact count, not a minimum. needsPort works both ways:
// true requires --port and false refuses it, whereas needsOutput only requires -o.
struct CommandShape {
    QStringList words;
    int files;
    bool needsPort;
    bool needsOutput;
};

// The rows are tried in order and the first whose words begin the command line wins, so a row
// whose words start another row's must stand after it. A new row also needs its branch in
// runCommand(), where an unmatched command runs the console.
const QList<CommandShape> &commandShapes()
{
    static const QList<CommandShape> shapes{
        {{QStringLiteral("ports")}, 0, false, false},
        {{QStringLiteral("info")}, 0, true, false},
        {{QStringLiteral("read")}, 0, true, true},
        {{QStringLiteral("write")}, 1, true, false},
        {{QStringLiteral("export-yaml")}, 1, false, true},
        {{QStringLiteral("lua"), QStringLiteral("upload")}, 1, true, false},
        {{QStringLiteral("lua"), QStringLiteral("check")}, 1, false, false},
        {{QStringLiteral("flash")}, 1, true, false},
        {{QStringLiteral("console")}, 0, true, false},
        {{QStringLiteral("journal")}, 0, false, false},
        {{QStringLiteral("lorawan-export")}, 0, true, true},
    };
    return shapes;
}

// Compared with the mode after it was turned to upper case, so "--mode mbus" is accepted.
const QStringList MODES{QStringLiteral("MBUS"), QStringLiteral("RS485"), QStringLiteral("S0"), QStringLiteral("DALI"),
                        QStringLiteral("WMBUS")};

// Compared as typed, unlike the modes: "CSV" is refused.
const QStringList EXPORT_FORMATS{QStringLiteral("csv"), QStringLiteral("lora-query")};

// A day ("2026-03-04", from its midnight) or a time ("2026-03-04T05:06",
// with or without a zone), taken as UTC unless it names its zone.
QDateTime parseSince(const QString &text)
{
    QDateTime since = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!since.isValid())
        since = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    // setTimeSpec() changes the label and not the clock reading: 05:06 without a zone becomes
    // 05:06 UTC, whatever the computer's zone. A text that names its zone, such as one ending in Z
    // or +01:00, does not have the local spec and is left alone.
    if (since.isValid() && since.timeSpec() == Qt::LocalTime)
        since.setTimeSpec(Qt::UTC);
    return since;
}

// Checks the positional words against the command's shape and fills the request.
QString applyShape(const QStringList &positional, CliRequest &request)
{
    // mid() returns fewer words when the line is shorter than the row, so "lua" alone is compared
    // without reading past the end and matches neither lua command.
    for (const CommandShape &shape : commandShapes()) {
        if (positional.mid(0, shape.words.size()) != shape.words)
            continue;
        const QString name = shape.words.join(QLatin1Char(' '));
        request.command = shape.words;
        // Whatever follows the command's words counts as a file: "flash a.bin b.bin" leaves two
        // and is refused with "takes 1 file argument(s), got 2".
        request.files = positional.mid(shape.words.size());
        if (request.files.size() != shape.files)
            return QStringLiteral("'%1' takes %2 file argument(s), got %3")
                .arg(name)
                .arg(shape.files)
                .arg(request.files.size());
        if (shape.needsPort && request.port.isEmpty())
            return QStringLiteral("'%1' needs --port").arg(name);
        if (!shape.needsPort && !request.port.isEmpty())
            return QStringLiteral("'%1' does not use --port").arg(name);
        // lorawan-export is named apart because it accepts several ports but is not served on all
        // of them at once. Among the commands that need a port, this refuses a second one for "lua
        // upload" and "console".
        if (request.ports.size() > 1 && !servesSeveralPorts(shape.words) && name != QLatin1String("lorawan-export"))
            return QStringLiteral("'%1' takes one --port").arg(name);
        // The search for each port starts behind its own place, so a hit is at index 1 or later
        // and a miss is -1. For A, B, A the first round finds index 2 and refuses A.
        for (int i = 0; i < request.ports.size(); ++i) {
            if (request.ports.indexOf(request.ports.at(i), i + 1) > 0)
                return QStringLiteral("--port %1 is given twice").arg(request.ports.at(i));
        }
        // Only names in the network form can be checked here. A local name such as COM3 passes,
        // and whether it exists shows when it is opened.
        for (const QString &port : request.ports) {
            UiText refusal;
            if (isNetworkPortName(port) && !parseNetworkPortName(port, &refusal))
                return QStringLiteral("--port %1: ").arg(port) + refusal.source();
        }
        if (shape.needsOutput && request.output.isEmpty())
            return QStringLiteral("'%1' needs -o FILE").arg(name);
        // There is no default mode: without --mode the text is empty, is not in the list and is
        // refused here.
        if (name == QLatin1String("export-yaml") && !MODES.contains(request.mode))
            return QStringLiteral("'export-yaml' needs --mode %1").arg(MODES.join(QLatin1Char('|')));
        // A missing --format has already become "csv", so only a wrong value fails.
        if (name == QLatin1String("lorawan-export") && !EXPORT_FORMATS.contains(request.format))
            return QStringLiteral("'lorawan-export' takes --format %1").arg(EXPORT_FORMATS.join(QLatin1Char('|')));
        // An empty text means accepted, so each refusal above has to return a non-empty one.
        return QString();
    }
    // Reached when no row matched, which includes half a command: "lua" alone is reported as
    // unknown command 'lua'.
    return positional.isEmpty() ? QStringLiteral("no command given (see --help)")
                                : QStringLiteral("unknown command '%1' (see --help)").arg(positional.join(' '));
}

} // namespace

// Asked in two places that must agree: applyShape() uses it to allow a second --port, and runCli()
// to run the command on all ports at once. A command added here must be able to run on several
// threads side by side. The whole word list is compared, so {"lua"} would not cover "lua upload".
bool servesSeveralPorts(const QStringList &command)
{
    static const QList<QStringList> commands{{QStringLiteral("info")}, {QStringLiteral("read")},
                                             {QStringLiteral("write")}, {QStringLiteral("flash")}};
    return commands.contains(command);
}

// Written by hand and not derived from the table or the options, so a new command, option or
// default has to be changed here as well.
QString usageText()
{
    return QStringLiteral(
        "Usage: movrant-cli [global options] COMMAND\n"
        "\n"
        "Commands:\n"
        "  ports [--json]                       list the serial ports\n"
        "  --port P info [--json]               mode, firmware build, DEVADDR, DEVEUI, compatibility\n"
        "  --port P read -o FILE.cfg            load the configuration into a configuration file\n"
        "                                       (with several --port: -o names a folder, one FILE per DEVEUI)\n"
        "  --port P write FILE.cfg              back up, write, restart, read back and compare\n"
        "  export-yaml FILE.cfg -o FILE.yml --mode MBUS|RS485|S0|DALI|WMBUS [--nbiot]\n"
        "                                       the frame script of a configuration file\n"
        "  --port P lua upload FILE.lua         check, compile, upload and restart\n"
        "  lua check FILE.lua [--nbiot]         required functions and syntax, offline\n"
        "  --port P flash FILE.bin [--force]    firmware update (--force: despite a compatibility mismatch)\n"
        "  --port P console                     the converter's Lua console until Ctrl-D\n"
        "  journal [--device DEVEUI] [--since DATE] [--json|--csv]\n"
        "                                       the journal's records, newest first (DATE in UTC)\n"
        "  --port P [--port Q...] lorawan-export -o FILE [--format csv|lora-query]\n"
        "                                       the converters' ABP identities for a network server\n"
        "P is a serial port (/dev/ttyUSB0, COM3) or one on another machine, published by a serial\n"
        "server such as ser2net: rfc2217://HOST:PORT (RFC 2217) or tcp://HOST:PORT (raw).\n"
        "info, read, write and flash take --port more than once and serve those converters at once,\n"
        "each with its own run log (LOG-DIR/TIME-PORT.txt); every output line starts with its port,\n"
        "and one line per port ends the run: \"PORT: OK\" or \"PORT: FAILED: reason\".\n"
        "\n"
        "Global options:\n"
        "  --debug            echo the run log to standard error\n"
        "  --log-dir DIR      run-log folder (default: log)\n"
        "  --compiler-dir DIR folder of the Lua cross compiler (default: beside movrant-cli,\n"
        "                     then ~/.local/share/movrant, then PATH)\n"
        "  --quiet            no progress or status output\n"
        "  --journal URL      sqlite:PATH or postgresql://USER@HOST[:PORT]/DB (default: sqlite:journal.sqlite;\n"
        "                     the password from PGPASSWORD or ~/.pgpass)\n"
        "  --help, --version\n"
        "\n"
        "Exit codes: 0 success; 1 the converter or the line failed, the read-back differs, or Ctrl-C;\n"
        "2 bad usage or a bad input file.\n");
}

CliParse parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Makes a word after a single dash one option name instead of a row of letters: "-port" means
    // "--port". For the same reason the file after -o must be a separate word, as "-oFILE" would
    // be an option named oFILE.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The third argument, the value's name, is what makes an option take a value; those declared
    // without it are plain flags. The descriptions stay empty because the help comes from
    // usageText().
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("P"));
    const QCommandLineOption output(QStringLiteral("o"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("MODE"));
    const QCommandLineOption logDir(QStringLiteral("log-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption compilerDir(QStringLiteral("compiler-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption journal(QStringLiteral("journal"), QString(), QStringLiteral("URL"));
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("DEVEUI"));
    const QCommandLineOption since(QStringLiteral("since"), QString(), QStringLiteral("DATE"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption nbiot(QStringLiteral("nbiot"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption debug(QStringLiteral("debug"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({port, output, mode, logDir, compilerDir, journal, device, since, format, csv, json, nbiot, force,
                       debug, quiet, help, version});
    // parse() hands the error back, where process() would print it and end the program itself,
    // without the caller's message prefix and exit code.
    if (!parser.parse(arguments))
        return {std::nullopt, parser.errorText()};

    CliRequest request;
    request.port = parser.value(port);
    request.ports = parser.values(port);
    request.output = parser.value(output);
    request.mode = parser.value(mode).toUpper();
    // Asked first because value() of an absent option is empty and would overwrite the default
    // folder "log".
    if (parser.isSet(logDir))
        request.logDir = parser.value(logDir);
    request.compilerDir = parser.value(compilerDir);
    request.device = parser.value(device);
    request.format = parser.isSet(format) ? parser.value(format) : QStringLiteral("csv");
    request.csv = parser.isSet(csv);
    request.json = parser.isSet(json);
    request.nbiot = parser.isSet(nbiot);
    request.force = parser.isSet(force);
    request.debug = parser.isSet(debug);
    request.quiet = parser.isSet(quiet);
    request.help = parser.isSet(help);
    request.version = parser.isSet(version);
    // Returned before the checks below, so "--help" works without a command and beside a wrong
    // one.
    if (request.help || request.version)
        return {request, QString()};
    // Checked before the run log opens, which names the arguments.
    QString journalError;
    // Checked for each command, also those that leave no record: "ports" with a malformed
    // --journal is refused.
    const std::optional<JournalTarget> target =
        parseJournalUrl(parser.isSet(journal) ? parser.value(journal) : DEFAULT_JOURNAL_URL, &journalError);
    if (!target)
        return {std::nullopt, journalError};
    request.journal = *target;
    if (parser.isSet(since)) {
        request.since = parseSince(parser.value(since));
        // An invalid date in the request means "from the start", so an unreadable text must be
        // refused here; passed on, it would list the whole journal instead of reporting the
        // mistake.
        if (!request.since.isValid())
            return {std::nullopt, QStringLiteral("--since takes a date such as 2026-03-04 or 2026-03-04T05:06:07Z")};
    }
    if (request.json && request.csv)
        return {std::nullopt, QStringLiteral("--json and --csv exclude each other")};
    // Comes last because it reads the port, output, mode and format already stored in the request.
    const QString problem = applyShape(parser.positionalArguments(), request);
    if (!problem.isEmpty())
        return {std::nullopt, problem};
    return {request, QString()};
}

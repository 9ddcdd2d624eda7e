/*
 * Turns the arguments into a CliRequest or a one-line error. Qt's parser is loaded from the option
 * table, its values are copied into the request, and help and version return early, before rules a
 * mere question need not meet. What remains is checked in order: journal URL, date, output format,
 * then the command's own shape, where the command table decides on words, files, ports and output.
 * The first rule broken gives the error, and a request is returned only when none is.
 */
#include "CliOptions.h"

#include "CommandTable.h"
#include "StandardStreams.h"
#include "link/SerialLineAddress.h"

#include <QCommandLineParser>

namespace {

// Compared with the upper-cased --mode value, so `--mode mbus` passes, while a missing --mode is
// an empty string and fails. The option table repeats these words for its help and completion; a
// new mode has to go into both.
const QStringList MODES{QStringLiteral("MBUS"), QStringLiteral("RS485"), QStringLiteral("S0"), QStringLiteral("DALI"),
                        QStringLiteral("WMBUS")};

const QStringList EXPORT_FORMATS{QStringLiteral("csv"), QStringLiteral("lora-query")};

// A day ("2026-03-04", from its midnight) or a time ("2026-03-04T05:06",
// with or without a zone), taken as UTC unless it names its zone.
QDateTime parseSince(const QString &text)
{
    QDateTime since = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!since.isValid())
        since = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    // This relabels the time without shifting it: 05:06 without a zone becomes 05:06 UTC. Text
    // with an offset such as +02:00 has another time spec and keeps its meaning.
    if (since.isValid() && since.timeSpec() == Qt::LocalTime)
        since.setTimeSpec(Qt::UTC);
    return since;
}

// Checks the positional words against the command's description and fills the request.
QString applyShape(const QStringList &positional, const QStringList &setOptions, CliRequest &request)
{
    const CommandSpec *shape = findCommand(positional);
    const QList<const CommandSpec *> group = commandsStartingWith(positional.value(0));
    // The first word alone is known but the command is not complete: `lua` or `lua x` is answered
    // with "'lua' takes upload or check" instead of an unknown command.
    if (!shape && !group.isEmpty()) {
        QStringList second;
        for (const CommandSpec *command : group)
            second << command->words.value(1);
        return QStringLiteral("'%1' takes %2 (see movrant-cli help %1)").arg(positional.first(), second.join(QStringLiteral(" or ")));
    }
    if (!shape)
        return positional.isEmpty() ? QStringLiteral("no command given (see movrant-cli help)")
                                    : QStringLiteral("unknown command '%1' (see movrant-cli help)").arg(positional.join(' '));
    const QString name = commandName(*shape);
    // Options are compared by their long names, as collected by parseCommandLine. An empty command
    // list marks a global option, which passes here; `read --csv` is refused because csv lists
    // only `journal`.
    for (const OptionSpec &option : optionSpecs()) {
        if (setOptions.contains(option.name) && !option.commands.isEmpty() && !option.commands.contains(name))
            return QStringLiteral("'%1' does not take %2 (see movrant-cli help %1)").arg(name, optionSpelling(option));
    }
    const int files = shape->fileArgument.isEmpty() ? 0 : 1;
    request.command = shape->words;
    // The words after the command's own are its files: `lua upload a.lua` skips two and leaves
    // one. The count check also catches stray words, and the journal relies on it when it takes
    // the first file of a `write` unchecked.
    request.files = positional.mid(shape->words.size());
    if (request.files.size() != files)
        return QStringLiteral("'%1' takes %2 file argument(s), got %3 (see movrant-cli help %1)")
            .arg(name)
            .arg(files)
            .arg(request.files.size());
    if (shape->ports != PortUse::None && request.port.isEmpty())
        return QStringLiteral("'%1' needs --port").arg(name);
    if (shape->ports == PortUse::None && !request.port.isEmpty())
        return QStringLiteral("'%1' does not use --port").arg(name);
    if (request.ports.size() > 1 && shape->ports == PortUse::One)
        return QStringLiteral("'%1' takes one --port").arg(name);
    // The search starts behind the current entry, so a hit has index 1 or more and a miss is -1.
    // Names are compared as text.
    for (int i = 0; i < request.ports.size(); ++i) {
        if (request.ports.indexOf(request.ports.at(i), i + 1) > 0)
            return QStringLiteral("--port %1 is given twice").arg(request.ports.at(i));
    }
    for (const QString &port : request.ports) {
        UiText refusal;
        if (isNetworkPortName(port) && !parseNetworkPortName(port, &refusal))
            return QStringLiteral("--port %1: ").arg(port) + refusal.source();
    }
    if (shape->needsOutput && request.output.isEmpty())
        return QStringLiteral("'%1' needs -o FILE").arg(name);
    // Only commands serving their ports at once write a file per converter; `lorawan-export` puts
    // all of them into one, so - stays allowed there.
    if (shape->needsOutput && isStandardStream(request.output) && request.ports.size() > 1
        && shape->ports == PortUse::SeveralAtOnce)
        return QStringLiteral("'%1' with several --port writes one file per converter: -o names a folder, not -").arg(name);
    if (name == QLatin1String("export-yaml") && !MODES.contains(request.mode))
        return QStringLiteral("'export-yaml' needs --mode %1").arg(MODES.join(QLatin1Char('|')));
    if (name == QLatin1String("lorawan-export") && !EXPORT_FORMATS.contains(request.format))
        return QStringLiteral("'lorawan-export' takes --format %1").arg(EXPORT_FORMATS.join(QLatin1Char('|')));
    return QString();
}

// `help`, `help COMMAND`, `COMMAND --help`: the text asked for; empty with an
// error for a command that does not exist.
QString helpFor(const QStringList &words, QString *error)
{
    if (words.isEmpty())
        return globalHelpText();
    if (const CommandSpec *command = findCommand(words))
        return commandHelpText(*command);
    QString text;
    // A first word shared by several commands shows them all: `help lua` gives the texts of upload
    // and check with an empty line between.
    for (const CommandSpec *command : commandsStartingWith(words.first()))
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + commandHelpText(*command);
    if (text.isEmpty())
        *error = QStringLiteral("unknown command '%1' (see movrant-cli help)").arg(words.join(QLatin1Char(' ')));
    return text;
}

} // namespace

bool servesSeveralPorts(const QStringList &command)
{
    const CommandSpec *found = findCommand(command);
    return found && found->ports == PortUse::SeveralAtOnce;
}

CliParse parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // A single dash with several letters is read as one long name, so `-port P` equals `--port P`,
    // and `-qv` is not taken as -q with -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Every option of the command line's description, asked for by its long name.
    for (const OptionSpec &option : optionSpecs()) {
        QStringList names{option.name};
        if (!option.shortName.isNull())
            names.prepend(option.shortName);
        names += option.aliases;
        parser.addOption(QCommandLineOption(names, option.help, option.valueName));
    }
    const auto isSet = [&parser](const char *name) { return parser.isSet(QLatin1String(name)); };
    const auto value = [&parser](const char *name) { return parser.value(QLatin1String(name)); };
    // parse() only reports an error, whereas process() would print and exit by itself; the caller
    // keeps control of message and exit code.
    if (!parser.parse(arguments))
        return {std::nullopt, parser.errorText()};

    CliRequest request;
    request.port = value("port");
    request.ports = parser.values(QStringLiteral("port"));
    request.output = value("o");
    request.mode = value("mode").toUpper();
    if (isSet("log-dir"))
        request.logDir = value("log-dir");
    request.compilerDir = value("compiler-dir");
    request.device = value("device");
    request.format = isSet("format") ? value("format") : QStringLiteral("csv");
    request.csv = isSet("csv");
    request.json = isSet("json");
    request.nbiot = isSet("nbiot");
    request.force = isSet("force");
    request.debug = isSet("verbose");
    request.quiet = isSet("quiet");
    request.version = isSet("version");
    const QStringList positional = parser.positionalArguments();
    const bool helpCommand = positional.value(0) == QLatin1String("help");
    if (isSet("help") || helpCommand) {
        QString error;
        // `help write` and `write --help` both come down to the word `write`.
        QStringList words = helpCommand ? QStringList(positional.mid(1)) : positional;
        if (words.isEmpty() && helpCommand && isSet("help"))
            words = positional;  // help --help: the help command's own
        request.helpText = helpFor(words, &error);
        if (request.helpText.isEmpty())
            return {std::nullopt, error};
        return {request, QString()};
    }
    if (request.version)
        return {request, QString()};
    // Checked before the run log opens, which names the arguments.
    const Result<JournalTarget> target = parseJournalUrl(isSet("journal") ? value("journal") : DEFAULT_JOURNAL_URL);
    if (!target)
        return {std::nullopt, target.failure().text.source()};
    request.journal = *target;
    if (isSet("since")) {
        request.since = parseSince(value("since"));
        if (!request.since.isValid())
            return {std::nullopt, QStringLiteral("--since takes a date such as 2026-03-04 or 2026-03-04T05:06:07Z")};
    }
    if (request.json && request.csv)
        return {std::nullopt, QStringLiteral("--json and --csv exclude each other")};
    // isSet() is true for whichever spelling was typed, so `--debug` is listed here as `verbose`.
    QStringList setOptions;
    for (const OptionSpec &option : optionSpecs()) {
        if (parser.isSet(option.name))
            setOptions << option.name;
    }
    const QString problem = applyShape(positional, setOptions, request);
    if (!problem.isEmpty())
        return {std::nullopt, problem};
    return {request, QString()};
}

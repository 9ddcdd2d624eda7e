/*
 * Holds the command line's description as two tables, one of commands and one of options, and
 * builds the help texts from them. The option parser, the checks on a request and the help all
 * read the same entries, so a changed entry shows in each of them. Lookups hand out pointers into
 * the tables, which are built on first use and then stay unchanged until the process ends.
 * Commands and options are tied together by the command's words joined with a space, such as "lua
 * check", so that spelling has to agree in both tables.
 */
#include "CommandTable.h"

namespace {

// The shared help paragraphs here each end with their own line break, because the help functions
// append them to one another without a separator.
const QString PORTS_ARE = QStringLiteral(
    "P is a serial port (/dev/ttyUSB0, COM3) or one on another machine, published by a serial\n"
    "server such as ser2net: rfc2217://HOST:PORT (RFC 2217) or tcp://HOST:PORT (raw).\n");
const QString DASH_IS = QStringLiteral("A FILE of - is standard input; -o - is standard output.\n");

// These numbers are plain text and are not taken from the exit code constants, so a change there
// has to be repeated here.
const QString EXIT_CODES = QStringLiteral(
    "Exit codes: 0 success; 1 the converter or the line failed, the read-back differs, or a stop\n"
    "signal (Ctrl-C, SIGTERM, SIGHUP);\n"
    "2 bad usage or a bad input file.\n");

// Empty lines stay empty, so that no trailing blanks arise: "a", "", "b" with width 2 becomes "
// a", "", "  b".
QString indented(const QString &text, int width)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (!line.isEmpty())
            line.prepend(QString(width, QLatin1Char(' ')));
    }
    return lines.join(QLatin1Char('\n'));
}

// `left` in a column of `width`, `right` beside it (below when `left` is wider).
// `right` may hold line breaks; its further lines stand in its column.
QString twoColumns(const QString &left, const QString &right, int width)
{
    const QString head = QStringLiteral("  ") + left;
    // All lines are indented first, then the first line's indentation is cut off again, since that
    // line follows `left`. This needs a first line that is not empty: an empty one gets no
    // indentation, and the cut would take characters of the text after it.
    const QString column = indented(right, width).mid(width);
    // At least one blank has to remain between the columns. In the options' column of 24, "-p,
    // --port P" makes a head of 14 characters and has its help beside it; "-v, --verbose, --debug"
    // makes exactly 24, and 24 + 1 exceeds the width, so its help starts on the next line.
    if (head.size() + 1 > width)
        return head + QLatin1Char('\n') + QString(width, QLatin1Char(' ')) + column + QLatin1Char('\n');
    return head.leftJustified(width) + column + QLatin1Char('\n');
}

} // namespace

// The order of the entries is the order in the global help. Each entry needs at least one word, as
// the lookups take the first one unchecked. The returned reference and pointers to entries may be
// kept, because the list lives until the process ends and is not changed.
const QList<CommandSpec> &commandSpecs()
{
    // The values are positional: the words come first, then the file argument with its extension,
    // the port use and whether -o is required, followed by the texts for the help. An empty file
    // argument means that the command takes no file, and applyShape then refuses any further word.
    // The port use does more than describe: it decides whether --port is required, refused or may
    // be repeated, and whether the converters are served at once.
    static const QList<CommandSpec> commands{
        {{QStringLiteral("ports")}, QString(), QString(), PortUse::None, false, QStringLiteral("[--json]"),
         QStringLiteral("list the serial ports"),
         QStringLiteral("Lists the serial ports (USB adapters: /dev/ttyUSB* and /dev/ttyACM*), one per line:\n"
                        "name, and the adapter's description and serial number where the platform gives them\n"
                        "(tab-separated). No port is opened, so a port in use is listed too."),
         QStringLiteral("movrant-cli ports --json")},
        {{QStringLiteral("info")}, QString(), QString(), PortUse::SeveralAtOnce, false, QStringLiteral("[--json]"),
         QStringLiteral("mode, firmware build, DEVADDR, DEVEUI, compatibility"),
         QStringLiteral("Shows the converter's mode word, NB-IoT flag, firmware build date, DEVADDR, DEVEUI and\n"
                        "compatibility value with its names; never the session keys."),
         QStringLiteral("movrant-cli -p /dev/ttyUSB0 info --json")},
        {{QStringLiteral("read")}, QString(), QString(), PortUse::SeveralAtOnce, true, QStringLiteral("-o FILE.cfg"),
         QStringLiteral("load the configuration into a configuration file"),
         QStringLiteral("Loads the whole configuration, Lua source included, into a configuration file\n"
                        "(-o - writes it to standard output). With several --port, -o names a folder and\n"
                        "each converter's file in it is named by its DEVEUI."),
         QStringLiteral("movrant-cli -p /dev/ttyUSB0 read -o site-a.cfg"), QStringLiteral("cfg")},
        {{QStringLiteral("write")}, QStringLiteral("FILE.cfg"), QStringLiteral("cfg"), PortUse::SeveralAtOnce, false,
         QStringLiteral("FILE.cfg [--force]"),
         QStringLiteral("back up, write, restart, read back and compare"),
         QStringLiteral("Backs up what the converter holds into backup/, writes the file's configuration (the\n"
                        "Lua script first when it is used), restarts, waits for the converter, reads back and\n"
                        "compares field by field. A file whose requests are frames of the other bus (M-Bus\n"
                        "frames for an RS485 converter, Modbus frames for an M-Bus one) is refused unless\n"
                        "--force."),
         QStringLiteral("movrant-cli -p /dev/ttyUSB0 write site-a.cfg")},
        {{QStringLiteral("export-yaml")}, QStringLiteral("FILE.cfg"), QStringLiteral("cfg"), PortUse::None, true,
         QStringLiteral("FILE.cfg -o FILE.yml --mode MODE [--nbiot]"),
         QStringLiteral("the frame script of a configuration file"),
         QStringLiteral("Writes the window's YAML frame script of a configuration file, offline, for a\n"
                        "converter of MODE (MBUS, RS485, S0, DALI or WMBUS). S0, DALI and WMBUS converters\n"
                        "run only their script, so Lua is on in their frame script whatever the file says."),
         QStringLiteral("movrant-cli export-yaml site-a.cfg -o - --mode MBUS"), QStringLiteral("yml")},
        {{QStringLiteral("lua"), QStringLiteral("upload")}, QStringLiteral("FILE.lua"), QStringLiteral("lua"), PortUse::One, false,
         QStringLiteral("FILE.lua"), QStringLiteral("check, compile, upload and restart"),
         QStringLiteral("Checks the script, compiles it with the Lua cross compiler, uploads it and restarts\n"
                        "the converter."),
         QStringLiteral("movrant-cli -p /dev/ttyUSB0 lua upload meter.lua")},
        {{QStringLiteral("lua"), QStringLiteral("check")}, QStringLiteral("FILE.lua"), QStringLiteral("lua"), PortUse::None, false,
         QStringLiteral("FILE.lua [--nbiot]"),
         QStringLiteral("required functions and syntax, offline"),
         QStringLiteral("The required-function check and the syntax check, offline; findings as\n"
                        "FILE:LINE: message on standard error. As Lua does, a first line starting with # is\n"
                        "skipped and an LF CR line end counts as one. A file that is not text in the\n"
                        "system's encoding is refused with that reason."),
         QStringLiteral("movrant-cli lua check meter.lua")},
        {{QStringLiteral("flash")}, QStringLiteral("FILE.fw"), QStringLiteral("fw"), PortUse::SeveralAtOnce, false,
         QStringLiteral("FILE.fw [--force]"), QStringLiteral("firmware update"),
         QStringLiteral("Flashes a firmware file (the firmware followed by its 4-byte compatibility value)\n"
                        "through the converter's bootloader. A file built for other hardware, or for a\n"
                        "converter whose compatibility value cannot be read, is refused unless --force\n"
                        "(exit 1: that converter's failure, not bad usage)."),
         QStringLiteral("movrant-cli -p /dev/ttyUSB0 flash converter-2019.12.fw")},
        {{QStringLiteral("console")}, QString(), QString(), PortUse::One, false, QString(),
         QStringLiteral("the converter's Lua console until Ctrl-D"),
         QStringLiteral("The converter's Lua console: lines typed or piped go to it, its output to standard\n"
                        "output. On a terminal it has a prompt, line editing and history. Ctrl-D leaves it\n"
                        "with the exit sequence. A console halted by a restart of the converter comes back\n"
                        "once the converter answers again; lines typed meanwhile wait for it."),
         QStringLiteral("echo 'print(1+1)' | movrant-cli -q -p /dev/ttyUSB0 console")},
        {{QStringLiteral("journal")}, QString(), QString(), PortUse::None, false,
         QStringLiteral("[--device DEVEUI] [--since DATE] [--json|--csv]"),
         QStringLiteral("the journal's records, newest first"),
         QStringLiteral("The provisioning journal's records, newest first. DATE is a day (2026-03-04) or a time\n"
                        "(2026-03-04T05:06:07Z), in UTC unless it names its zone."),
         QStringLiteral("movrant-cli journal --since 2026-03-04 --csv")},
        {{QStringLiteral("lorawan-export")}, QString(), QString(), PortUse::SeveralInTurn, true,
         QStringLiteral("-o FILE [--format csv|lora-query] [--force]"),
         QStringLiteral("the converters' ABP identities for a network server"),
         QStringLiteral("Reads DEVADDR, DEVEUI and the session keys of each converter (--port given once per\n"
                        "converter, read one after another) into a file a network server imports for ABP\n"
                        "devices, readable by its owner only and renamed into place; a symbolic link or\n"
                        "anything but a regular file as FILE is refused. -o - writes to standard output\n"
                        "when that is not a terminal. A DEVEUI met twice is warned about; keys that are all\n"
                        "FF (never set) are refused unless --force."),
         QStringLiteral("movrant-cli -p /dev/ttyUSB0 -p /dev/ttyUSB1 lorawan-export -o abp.csv"), QStringLiteral("csv")},
        {{QStringLiteral("help")}, QString(), QString(), PortUse::None, false, QStringLiteral("[COMMAND]"),
         QStringLiteral("this help, or a command's own"),
         QStringLiteral("Shows the usage, options and an example of COMMAND, or without one this overview."),
         QStringLiteral("movrant-cli help write")},
    };
    return commands;
}

// The parser registers every entry, so a new option is accepted on the command line as soon as it
// stands here, but has no effect until parseCommandLine copies its value into the request.
const QList<OptionSpec> &optionSpecs()
{
    // A value name makes the option take a value; an empty one makes it a plain switch, so this
    // text alters the parsing and not just the help. A null QChar means no short letter. An empty
    // command list makes the option global; otherwise only the commands named accept it. `port` is
    // global here, yet the command's port use still decides whether it may be given. The `journal`
    // option and the `journal` command share a name but are independent entries.
    static const QList<OptionSpec> options{
        {QStringLiteral("port"), QLatin1Char('p'), QStringLiteral("P"),
         QStringLiteral("the converter's port; more than once for several converters"), {}, ValueCompletion::Ports,
         QString()},
        {QStringLiteral("quiet"), QLatin1Char('q'), QString(), QStringLiteral("no progress or status output"), {},
         ValueCompletion::None, QString()},
        {QStringLiteral("verbose"), QLatin1Char('v'), QString(),
         QStringLiteral("trace every step (the run log) on standard error"), {}, ValueCompletion::None, QString(),
         {QStringLiteral("debug")}},
        {QStringLiteral("log-dir"), QChar(), QStringLiteral("DIR"),
         QStringLiteral("run-log folder (default: log); a run log that cannot be\n"
                        "written ends the command at once with the reason"),
         {}, ValueCompletion::Folders, QString()},
        {QStringLiteral("compiler-dir"), QChar(), QStringLiteral("DIR"),
         QStringLiteral("folder of the Lua cross compiler (default: beside movrant-cli,\n"
                        "then ~/.local/share/movrant, then PATH)"),
         {}, ValueCompletion::Folders, QString()},
        {QStringLiteral("journal"), QChar(), QStringLiteral("URL"),
         QStringLiteral("sqlite:PATH or postgresql://USER@HOST[:PORT]/DB (default:\n"
                        "sqlite:journal.sqlite; the password from PGPASSWORD or ~/.pgpass)"),
         {}, ValueCompletion::None, QString()},
        {QStringLiteral("help"), QLatin1Char('h'), QString(), QStringLiteral("show the help (of the command given) and exit"),
         {}, ValueCompletion::None, QString()},
        {QStringLiteral("version"), QLatin1Char('V'), QString(), QStringLiteral("show the version and build and exit"),
         {}, ValueCompletion::None, QString()},
        {QStringLiteral("o"), QChar(), QStringLiteral("FILE"), QStringLiteral("the file written; - for standard output"),
         {QStringLiteral("read"), QStringLiteral("export-yaml"), QStringLiteral("lorawan-export")},
         ValueCompletion::Files, QString()},
        {QStringLiteral("json"), QChar(), QString(), QStringLiteral("output as JSON"),
         {QStringLiteral("ports"), QStringLiteral("info"), QStringLiteral("journal")}, ValueCompletion::None,
         QString()},
        {QStringLiteral("csv"), QChar(), QString(), QStringLiteral("output as CSV with a header row"),
         {QStringLiteral("journal")}, ValueCompletion::None, QString()},
        {QStringLiteral("mode"), QChar(), QStringLiteral("MODE"),
         QStringLiteral("the converter's mode: MBUS, RS485, S0, DALI or WMBUS"), {QStringLiteral("export-yaml")},
         ValueCompletion::Words, QStringLiteral("MBUS RS485 S0 DALI WMBUS")},
        {QStringLiteral("nbiot"), QChar(), QString(), QStringLiteral("for a converter that reports over NB-IoT"),
         {QStringLiteral("export-yaml"), QStringLiteral("lua check")}, ValueCompletion::None, QString()},
        {QStringLiteral("force"), QChar(), QString(),
         QStringLiteral("go ahead despite the check that refused (see the command)"),
         {QStringLiteral("write"), QStringLiteral("flash"), QStringLiteral("lorawan-export")}, ValueCompletion::None,
         QString()},
        {QStringLiteral("device"), QChar(), QStringLiteral("DEVEUI"), QStringLiteral("only this converter's records"),
         {QStringLiteral("journal")}, ValueCompletion::None, QString()},
        {QStringLiteral("since"), QChar(), QStringLiteral("DATE"), QStringLiteral("only records from DATE on"),
         {QStringLiteral("journal")}, ValueCompletion::None, QString()},
        {QStringLiteral("format"), QChar(), QStringLiteral("FORMAT"),
         QStringLiteral("csv (the default) or lora-query"), {QStringLiteral("lorawan-export")}, ValueCompletion::Words,
         QStringLiteral("csv lora-query")},
    };
    return options;
}

// This joined form is the key in the options' command lists: {"lua", "check"} becomes "lua check".
// Joined in another way, such a command would no longer be found in them and its options would be
// refused.
QString commandName(const CommandSpec &command) { return command.words.join(QLatin1Char(' ')); }

// Returns null when no command matches, which also covers an empty list and an incomplete command.
const CommandSpec *findCommand(const QStringList &positional)
{
    for (const CommandSpec &command : commandSpecs()) {
        // The command's words have to stand at the front, and what follows is left to the caller:
        // "lua check a.lua" matches `lua check`. With "lua" alone, mid() gives one word against
        // two, so nothing matches. No command's words are the beginning of another's, so the first
        // hit is the only one; an entry `lua` on its own would break that and hide whichever of
        // them comes later.
        if (positional.mid(0, command.words.size()) == command.words)
            return &command;
    }
    return nullptr;
}

// Serves the cases where findCommand fails on an incomplete command: "lua" gives both of its
// commands in table order, an unknown word gives an empty list.
QList<const CommandSpec *> commandsStartingWith(const QString &word)
{
    QList<const CommandSpec *> found;
    for (const CommandSpec &command : commandSpecs()) {
        if (command.words.first() == word)
            found.append(&command);
    }
    return found;
}

QString commandSynopsis(const CommandSpec &command)
{
    QStringList parts;
    // The port part comes before the command's name, as in the examples: `read` gives "--port P
    // [--port Q...] read -o FILE.cfg", `console` gives "--port P console", and `ports`, which
    // opens none, starts with its name.
    if (command.ports == PortUse::One)
        parts << QStringLiteral("--port P");
    else if (command.ports != PortUse::None)
        parts << QStringLiteral("--port P [--port Q...]");
    parts << commandName(command);
    if (!command.arguments.isEmpty())
        parts << command.arguments;
    return parts.join(QLatin1Char(' '));
}

// Lists what the command's own help shows: the options naming this command, then --port if it uses
// one. For `read` that is -o, then --port. Other global options are left out, and the help text
// points to the overview for them.
QList<const OptionSpec *> optionsOf(const CommandSpec &command)
{
    QList<const OptionSpec *> options;
    for (const OptionSpec &option : optionSpecs()) {
        if (option.commands.contains(commandName(command)))
            options.append(&option);
    }
    // A pass of its own, because `port` has an empty command list and so is not found by the first
    // loop. It also puts --port last, although it is the table's first entry.
    for (const OptionSpec &option : optionSpecs()) {
        if (command.ports != PortUse::None && option.name == QLatin1String("port"))
            options.append(&option);
    }
    return options;
}

QString optionSpelling(const OptionSpec &option)
{
    // A name of one letter gets a single dash, so `o` with its value becomes "-o FILE". The short
    // letter is put in front and aliases follow, with the value's name once at the end: "-p,
    // --port P". The result also stands in the error for an option the command does not take, so
    // user and help see the same spelling.
    QString spelling = option.name.size() == 1 ? QStringLiteral("-") + option.name : QStringLiteral("--") + option.name;
    if (!option.shortName.isNull())
        spelling = QStringLiteral("-%1, ").arg(option.shortName) + spelling;
    for (const QString &alias : option.aliases)
        spelling += QStringLiteral(", --") + alias;
    if (!option.valueName.isEmpty())
        spelling += QLatin1Char(' ') + option.valueName;
    return spelling;
}

QString globalHelpText()
{
    // Wide enough for the shorter synopses: that of `info` has 36 characters, 38 with its
    // indentation, and keeps its summary beside it. That of `read` comes to 41, so its summary
    // goes to the next line.
    constexpr int COLUMN = 40;
    QString text = QStringLiteral("Usage: movrant-cli [global options] COMMAND [arguments]\n\nCommands:\n");
    for (const CommandSpec &command : commandSpecs())
        text += twoColumns(commandSynopsis(command), command.summary, COLUMN);
    text += PORTS_ARE + DASH_IS;
    // This list of commands is written out by hand. It has to follow the table when a command
    // begins or ceases to serve several ports at once.
    text += QStringLiteral("info, read, write and flash take --port more than once and serve those converters at once,\n"
                           "each with its own run log (LOG-DIR/TIME-PORT.txt); every output line starts with its port,\n"
                           "and one line per port ends the run: \"PORT: OK\" or \"PORT: FAILED: reason\".\n"
                           "\nGlobal options:\n");
    // Only options without a command list appear here, --port among them; the rest are shown in
    // the help of the commands that take them.
    for (const OptionSpec &option : optionSpecs()) {
        if (option.commands.isEmpty())
            text += twoColumns(optionSpelling(option), option.help, 24);
    }
    text += QStringLiteral("\n'movrant-cli help COMMAND' shows a command's options and an example.\n\n") + EXIT_CODES;
    return text;
}

QString commandHelpText(const CommandSpec &command)
{
    QString text = QStringLiteral("Usage: movrant-cli [global options] ") + commandSynopsis(command) + QStringLiteral("\n\n")
                   + command.description + QStringLiteral("\n");
    const QList<const OptionSpec *> options = optionsOf(command);
    // `help` itself uses no port and is named by no option, so its text goes without the heading.
    if (!options.isEmpty()) {
        text += QStringLiteral("\nOptions:\n");
        for (const OptionSpec *option : options)
            text += twoColumns(optionSpelling(*option), option->help, 24);
    }
    // Either a file argument or a required -o makes the note on - apply: `lorawan-export` takes no
    // input file but writes one. `info` does neither and shows only the note on ports. The empty
    // line is added once before whichever notes follow, and left out when there are none.
    const bool takesFiles = !command.fileArgument.isEmpty() || command.needsOutput;
    if (command.ports != PortUse::None || takesFiles)
        text += QLatin1Char('\n');
    if (command.ports != PortUse::None)
        text += PORTS_ARE;
    if (takesFiles)
        text += DASH_IS;
    text += QStringLiteral("\nExample:\n") + indented(command.example, 2) + QStringLiteral("\n\n")
            + QStringLiteral("'movrant-cli help' lists the commands and the global options.\n");
    return text;
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one description of movrant-cli's command line. The parser, `help`,
// every command's --help, the manual page's command and option sections and
// the bash completion are all made from it (the last two by movrant-cli-docs
// at build time), so none of them can tell another story.

// How the completion offers an option's value.
enum class ValueCompletion { None, Ports, Folders, Files, Words };

struct OptionSpec {
    QString name;             // long name without dashes; "o" stands for -o
    QChar shortName;          // a one-letter alias, or none
    QString valueName;        // empty: a switch
    QString help;             // one line
    QStringList commands;     // the commands (first words joined by blanks) it belongs to; empty: global
    ValueCompletion completion = ValueCompletion::None;
    QString completionWords;  // Words: the values; Files: the file pattern
    QStringList aliases = {};  // further long names
};

enum class PortUse {
    None,           // --port is refused
    One,            // exactly one --port
    SeveralAtOnce,  // one or more, the converters served at the same time
    SeveralInTurn,  // one or more, the converters served one after another
};

struct CommandSpec {
    QStringList words;        // e.g. {"lua", "upload"}
    QString fileArgument;     // e.g. "FILE.cfg"; empty when the command takes no file
    QString filePattern;      // what the completion offers for it, e.g. "cfg" or "@(fw|bin)"
    PortUse ports;
    bool needsOutput;
    QString arguments;        // the synopsis after the command's words
    QString summary;          // one line for the list of commands
    QString description;      // the command's help
    QString example;          // one command line
    QString outputPattern = {};  // what the completion offers for -o, when the command writes one
};

const QList<CommandSpec> &commandSpecs();
const QList<OptionSpec> &optionSpecs();

// "lua upload" for {"lua", "upload"}.
QString commandName(const CommandSpec &command);
// The command whose words begin `positional`; null when none does.
const CommandSpec *findCommand(const QStringList &positional);
// The commands whose first word is `word` ("lua" gives both lua commands).
QList<const CommandSpec *> commandsStartingWith(const QString &word);

// "--port P read -o FILE.cfg"
QString commandSynopsis(const CommandSpec &command);
// The options a command's help lists: its own, then --port when it takes one.
QList<const OptionSpec *> optionsOf(const CommandSpec &command);
// "-p, --port P"
QString optionSpelling(const OptionSpec &option);

// What `movrant-cli help` and `movrant-cli --help` print.
QString globalHelpText();
// What `movrant-cli help COMMAND` and `COMMAND --help` print.
QString commandHelpText(const CommandSpec &command);

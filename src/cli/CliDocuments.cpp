#include "CliDocuments.h"

#include "CommandTable.h"

#include <QRegularExpression>
#include <QSet>

namespace clidocs {

namespace {

// Text as roff shows it literally: dashes as minus signs, backslashes escaped.
QString roff(const QString &text)
{
    return QString(text).replace(QLatin1Char('\\'), QLatin1String("\\e")).replace(QLatin1Char('-'), QLatin1String("\\-"));
}

// A paragraph of roff text in source lines of at most 79 characters (roff
// fills them again; longer ones are what the lint tools complain of), none
// of them taken for a request.
QString filled(const QString &paragraph)
{
    constexpr int WIDTH = 79;
    QStringList lines;
    QString line;
    for (const QString &word : paragraph.split(QRegularExpression(QStringLiteral("[ \n]+")), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > WIDTH) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    for (QString &each : lines) {
        if (each.startsWith(QLatin1Char('.')) || each.startsWith(QLatin1Char('\'')))
            each.prepend(QLatin1String("\\&"));
    }
    return lines.join(QLatin1Char('\n'));
}

QString bold(const QString &text) { return QStringLiteral("\\fB") + roff(text) + QStringLiteral("\\fR"); }

QString commandsSection()
{
    QString text;
    for (const CommandSpec &command : commandSpecs()) {
        text += QStringLiteral(".TP\n") + filled(bold(commandSynopsis(command))) + QLatin1Char('\n')
                + filled(roff(command.description)) + QStringLiteral("\n.RS\n.PP\n")
                + filled(QStringLiteral("Example: ") + bold(command.example)) + QStringLiteral("\n.RE\n");
    }
    return text;
}

QString optionsSection()
{
    QString text;
    for (const OptionSpec &option : optionSpecs()) {
        QString help = QString(option.help).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!option.commands.isEmpty())
            help += QStringLiteral(" (") + option.commands.join(QStringLiteral(", ")) + QLatin1Char(')');
        text += QStringLiteral(".TP\n") + filled(bold(optionSpelling(option))) + QLatin1Char('\n') + filled(roff(help))
                + QLatin1Char('\n');
    }
    return text;
}

QStringList spellings(const OptionSpec &option)
{
    QStringList names{option.name.size() == 1 ? QStringLiteral("-") + option.name : QStringLiteral("--") + option.name};
    if (!option.shortName.isNull())
        names.prepend(QStringLiteral("-") + option.shortName);
    for (const QString &alias : option.aliases)
        names << QStringLiteral("--") + alias;
    return names;
}

// The file -o writes, by the command on the line: a configuration, a frame script, a keys file.
QString outputFileCases()
{
    QString cases = QStringLiteral("            case \" ${words[*]} \" in\n");
    for (const CommandSpec &command : commandSpecs()) {
        if (!command.outputPattern.isEmpty())
            cases += QStringLiteral("                *\" %1 \"*) _filedir '%2' ;;\n").arg(commandName(command), command.outputPattern);
    }
    return cases + QStringLiteral("                *) _filedir ;;\n            esac\n");
}

QString valueCase(const OptionSpec &option)
{
    const QString head = QStringLiteral("        ") + spellings(option).join(QStringLiteral(" | ")) + QStringLiteral(")\n");
    switch (option.completion) {
    case ValueCompletion::Ports:
        return head + QStringLiteral("            local ports\n"
                                     "            ports=$(movrant-cli ports 2>/dev/null | cut -f1)\n"
                                     "            COMPREPLY=($(compgen -W \"$ports\" -- \"$cur\"))\n"
                                     "            return ;;\n");
    case ValueCompletion::Folders:
        return head + QStringLiteral("            _filedir -d\n            return ;;\n");
    case ValueCompletion::Files:
        if (option.completionWords.isEmpty())
            return head + outputFileCases() + QStringLiteral("            return ;;\n");
        return head + QStringLiteral("            _filedir '%1'\n            return ;;\n").arg(option.completionWords);
    case ValueCompletion::Words:
        return head + QStringLiteral("            COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))\n            return ;;\n")
                          .arg(option.completionWords);
    case ValueCompletion::None:
        break;
    }
    return head + QStringLiteral("            return ;;\n");
}

} // namespace

QString manualPage(const QString &pageTemplate)
{
    return QString(pageTemplate)
        .replace(QStringLiteral("@COMMANDS@\n"), commandsSection())
        .replace(QStringLiteral("@OPTIONS@\n"), optionsSection());
}

QString bashCompletion()
{
    QStringList valueOptions, allOptions, firstWords;
    QString valueCases;
    for (const OptionSpec &option : optionSpecs()) {
        allOptions += spellings(option);
        if (!option.valueName.isEmpty()) {
            valueOptions += spellings(option);
            valueCases += valueCase(option);
        }
    }
    QString fileCases;
    QSet<QString> seen;
    for (const CommandSpec &command : commandSpecs()) {
        const QString first = command.words.first();
        if (!firstWords.contains(first))
            firstWords << first;
        if (seen.contains(first))
            continue;
        seen.insert(first);
        const QList<const CommandSpec *> group = commandsStartingWith(first);
        if (first == QLatin1String("help")) {
            fileCases += QStringLiteral("        help) [[ -z $sub ]] && COMPREPLY=($(compgen -W \"@WORDS@\" -- \"$cur\")) ;;\n");
        } else if (group.size() > 1 || command.words.size() > 1) {
            QStringList subs;
            for (const CommandSpec *member : group)
                subs << member->words.value(1);
            subs.sort();
            fileCases += QStringLiteral("        %1)\n            if [[ -z $sub ]]; then\n"
                                        "                COMPREPLY=($(compgen -W \"%2\" -- \"$cur\"))\n").arg(first, subs.join(QLatin1Char(' ')));
            fileCases += QStringLiteral("            else\n                _filedir '%1'\n            fi ;;\n").arg(command.filePattern);
        } else if (!command.filePattern.isEmpty()) {
            fileCases += QStringLiteral("        %1) _filedir '%2' ;;\n").arg(first, command.filePattern);
        }
    }
    fileCases.replace(QStringLiteral("@WORDS@"), firstWords.join(QLatin1Char(' ')));
    return QStringLiteral(
               "# bash completion for movrant-cli (made from its command table; do not edit)\n"
               "_movrant_cli()\n"
               "{\n"
               "    local cur prev words cword\n"
               "    _init_completion || return\n"
               "\n"
               "    case $prev in\n")
           + valueCases
           + QStringLiteral(
               "    esac\n"
               "\n"
               "    # The command is the first word that is neither an option nor an option's value.\n"
               "    local i command=\"\" sub=\"\"\n"
               "    for ((i = 1; i < cword; i++)); do\n"
               "        case ${words[i]} in\n"
               "            %1) ((i++)) ;;\n"
               "            -*) ;;\n"
               "            *) if [[ -z $command ]]; then command=${words[i]}; elif [[ -z $sub ]]; then sub=${words[i]}; fi ;;\n"
               "        esac\n"
               "    done\n"
               "\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"%2\" -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    case $command in\n"
               "        \"\") COMPREPLY=($(compgen -W \"%3\" -- \"$cur\")) ;;\n")
                 .arg(valueOptions.join(QStringLiteral(" | ")), allOptions.join(QLatin1Char(' ')),
                      firstWords.join(QLatin1Char(' ')))
           + fileCases
           + QStringLiteral("    esac\n"
                            "}\n"
                            "complete -F _movrant_cli movrant-cli\n");
}

} // namespace clidocs

// converter-sim: a converter on a pseudo-terminal for working on the tool
// without hardware. Prints the slave path, then answers until SIGINT or
// SIGTERM.

#include "ConverterSim.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>

#include <optional>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

// Used to check --fault, to look up its value and to list the names in the help text, so an entry
// added here reaches all three. The map is built on the first call and gives its keys in sorted
// order.
const QMap<QString, sim::Fault> &faultNames()
{
    static const QMap<QString, sim::Fault> names{
        {QStringLiteral("none"), sim::Fault::None},
        {QStringLiteral("silent"), sim::Fault::Silent},
        {QStringLiteral("garbage"), sim::Fault::Garbage},
        {QStringLiteral("split-answers"), sim::Fault::SplitAnswers},
        {QStringLiteral("stuck-console"), sim::Fault::StuckConsole},
    };
    return names;
}

const QMap<QString, sim::BootloaderFault::Kind> &bootloaderFaultNames()
{
    static const QMap<QString, sim::BootloaderFault::Kind> names{
        {QStringLiteral("none"), sim::BootloaderFault::Kind::None},
        {QStringLiteral("refuse"), sim::BootloaderFault::Kind::Refuse},
        {QStringLiteral("triple-answer"), sim::BootloaderFault::Kind::TripleAnswer},
        {QStringLiteral("silent"), sim::BootloaderFault::Kind::Silent},
        {QStringLiteral("vanish"), sim::BootloaderFault::Kind::Vanish},
        {QStringLiteral("fall-silent"), sim::BootloaderFault::Kind::FallSilent},
    };
    return names;
}

// "silent:14:40": the 41st frame with id 14 gets no answer, nor does anything after it.
std::optional<sim::Breakdown> breakdownOf(const QString &text)
{
    static const QMap<QString, sim::Breakdown::Kind> kinds{
        {QStringLiteral("silent"), sim::Breakdown::Kind::FallSilent},
        {QStringLiteral("vanish"), sim::Breakdown::Kind::Vanish},
    };
    // Empty parts are kept: "silent:14:" still has three parts and fails at the count, while an
    // empty text has one part and fails the size test.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3 || !kinds.contains(parts.first()))
        return std::nullopt;
    bool idValid = false;
    bool countValid = false;
    const uint id = parts.at(1).toUInt(&idValid);
    const int count = parts.at(2).toInt(&countValid);
    // The id must fit the quint8 it is cast to below, where 256 would wrap to 0. A count of 0 is
    // allowed: the first frame with that id is then the one that breaks.
    if (!idValid || id > 255 || !countValid || count < 0)
        return std::nullopt;
    return sim::Breakdown{kinds.value(parts.first()), static_cast<quint8>(id), count};
}

// "KIND" or "KIND:PAGE", "fall-silent:COMMANDS"; nothing when it is neither.
std::optional<sim::BootloaderFault> bootloaderFaultOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // split gives at least one part even for an empty text, so first() is valid. An option that
    // was not given arrives here as empty text and yields nothing.
    if (parts.size() > 2 || !bootloaderFaultNames().contains(parts.first()))
        return std::nullopt;
    sim::BootloaderFault fault;
    fault.kind = bootloaderFaultNames().value(parts.first());
    const bool fallsSilent = fault.kind == sim::BootloaderFault::Kind::FallSilent;
    if (parts.size() == 2) {
        bool ok = false;
        const int number = parts.at(1).toInt(&ok);
        // A page number ends at 255, a command count only where int does: "refuse:300" is refused,
        // "fall-silent:300" is accepted.
        if (!ok || number < 0 || (!fallsSilent && number > 255))
            return std::nullopt;
        (fallsSilent ? fault.answered : fault.page) = number;
    } else if (fallsSilent) {
        // Without a number the other kinds keep the page a default BootloaderFault holds, but
        // falling silent needs its count.
        return std::nullopt;
    }
    return fault;
}

// The escapes \n, \r, \t, \a, \e and \\ in a text given on the command line.
QString unescaped(const QString &text)
{
    static const QMap<QChar, QChar> escapes{{'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                            {'a', '\a'}, {'e', QChar(0x1B)}, {'\\', '\\'}};
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        // A known escape takes two characters, and the ++i below skips the second. So two
        // backslashes and an n give one backslash and an n, not a line break; an unknown escape or
        // a backslash at the very end stays as typed.
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size() && escapes.contains(text.at(i + 1)))
            plain += escapes.value(text.at(++i));
        else
            plain += text.at(i);
    }
    return plain;
}

// Status 2 marks a wrong command line, while 1 from failure() marks a run that went wrong; main
// returns either value directly.
int usageError(const QCommandLineParser &parser, const QString &message)
{
    std::fprintf(stderr, "converter-sim: %s\n\n%s", qPrintable(message), qPrintable(parser.helpText()));
    return 2;
}

int failure(const QString &message)
{
    std::fprintf(stderr, "converter-sim: %s\n", qPrintable(message));
    return 1;
}

// False comes with *error set and the path in front of it, whether opening, parsing or loadState
// failed; error must not be null.
bool loadConfig(sim::ConverterSim &simulator, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        *error = path + QStringLiteral(": not a JSON object (") + parseError.errorString() + QLatin1Char(')');
        return false;
    }
    if (!simulator.loadState(document.object(), error)) {
        *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces the target in commit(), so a failure leaves an
// existing file as it was. The order of the tests matters: commit() is reached only after a
// successful write.
bool writeFile(const QString &path, const QByteArray &contents, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) < 0 || !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

// The command line is checked in full before the simulator is built. Then the state is loaded, the
// faults are set and the simulator is started; after that this thread only waits for a stop signal
// and writes the dumps. Qt's event loop is not run here.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("converter-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulates the converter on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("Mode word of the ping answer (BOOT, MBUS, RS485, S0, DALI, WMBUS)."), QStringLiteral("MODE"));
    const QCommandLineOption nbiotOption(QStringLiteral("nbiot"), QStringLiteral("Report over NB-IoT."));
    const QCommandLineOption buildDateOption(QStringLiteral("build-date"), QStringLiteral("Send the firmware build-date line with this text (escapes \\n \\r \\t \\a \\e \\\\)."), QStringLiteral("TEXT"));
    const QCommandLineOption compatAnswerOption(QStringLiteral("compat-answer"), QStringLiteral("Answer the compatibility read with this text instead of HW_<value>_V1."), QStringLiteral("TEXT"));
    const QCommandLineOption linkOption(QStringLiteral("link"), QStringLiteral("Symlink to create for the slave."), QStringLiteral("PATH"));
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("Initial state (JSON)."), QStringLiteral("FILE"));
    const QCommandLineOption dumpOption(QStringLiteral("dump"), QStringLiteral("Write the state (JSON) here on exit."), QStringLiteral("FILE"));
    const QCommandLineOption faultOption(QStringLiteral("fault"), QStringLiteral("Fault: %1.").arg(faultNames().keys().join(QStringLiteral(", "))), QStringLiteral("NAME"));
    const QCommandLineOption delayOption(QStringLiteral("answer-delay"), QStringLiteral("Send every answer this many milliseconds after its frame."), QStringLiteral("MS"));
    const QCommandLineOption dumpFlashOption(QStringLiteral("dump-flash"), QStringLiteral("Write the application flash (122 pages of 2048 bytes) here on exit."), QStringLiteral("FILE"));
    const QCommandLineOption bootFaultOption(QStringLiteral("boot-fault"), QStringLiteral("Bootloader fault for every page or page N: %1, as NAME or NAME:N; fall-silent:N answers N commands, then none.").arg(bootloaderFaultNames().keys().join(QStringLiteral(", "))), QStringLiteral("NAME[:N]"));
    const QCommandLineOption breakdownOption(QStringLiteral("breakdown"), QStringLiteral("Answer N frames with id ID, then fall silent or vanish at the next: silent:ID:N or vanish:ID:N."), QStringLiteral("KIND:ID:N"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("Pace the line to this baud rate, 8N1: each byte takes its wire time in both directions (default: as fast as the pseudo-terminal goes)."), QStringLiteral("RATE"));
    parser.addOptions({modeOption, nbiotOption, buildDateOption, linkOption, configOption, dumpOption, dumpFlashOption,
                       faultOption, bootFaultOption, delayOption, compatAnswerOption, breakdownOption, baudOption});

    // parse() leaves errors to the caller, where process() would print them and exit by itself;
    // this way they go through usageError with status 2. In return, --help has to be answered by
    // hand.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser, parser.errorText());
    // Comes before the values are checked, so help is shown even beside a wrong value; an unknown
    // option has already failed above.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(parser, QStringLiteral("unexpected argument ") + parser.positionalArguments().first());
    // Empty when --fault is absent; the lookup further down then falls back to Fault::None.
    const QString faultName = parser.value(faultOption);
    if (parser.isSet(faultOption) && !faultNames().contains(faultName))
        return usageError(parser, QStringLiteral("unknown fault ") + faultName);
    // Parsed even when the option is absent, which gives nothing; only an option that was given
    // and yields nothing is an error. The breakdown below works the same way.
    const std::optional<sim::BootloaderFault> bootFault = bootloaderFaultOf(parser.value(bootFaultOption));
    if (parser.isSet(bootFaultOption) && !bootFault)
        return usageError(parser, QStringLiteral("unknown bootloader fault ") + parser.value(bootFaultOption));
    const std::optional<sim::Breakdown> breakdown = breakdownOf(parser.value(breakdownOption));
    if (parser.isSet(breakdownOption) && !breakdown)
        return usageError(parser, QStringLiteral("unknown breakdown ") + parser.value(breakdownOption));
    // Starts true so that an absent option passes; toInt sets it to false for text such as "10ms".
    bool delayValid = true;
    const int answerDelayMs = parser.isSet(delayOption) ? parser.value(delayOption).toInt(&delayValid) : 0;
    if (!delayValid || answerDelayMs < 0)
        return usageError(parser, QStringLiteral("the answer delay must be a number of milliseconds"));

    bool baudValid = true;
    const int baud = parser.isSet(baudOption) ? parser.value(baudOption).toInt(&baudValid) : 0;
    // 0 stands for an absent --baud, so a 0 given explicitly is refused here; it would otherwise
    // look like no option at all.
    if (!baudValid || baud < 0 || (parser.isSet(baudOption) && baud == 0))
        return usageError(parser, QStringLiteral("the baud rate must be a positive number"));

    sim::SimOptions options;
    options.baud = baud;
    if (parser.isSet(modeOption))
        options.mode = parser.value(modeOption);
    options.nbiot = parser.isSet(nbiotOption);
    options.buildDate = unescaped(parser.value(buildDateOption));
    options.compatibilityAnswer = unescaped(parser.value(compatAnswerOption)).toLatin1();
    options.linkPath = parser.value(linkOption);
    sim::ConverterSim simulator(options);

    QString error;
    if (parser.isSet(configOption)) {
        if (!loadConfig(simulator, parser.value(configOption), &error))
            return failure(error);
        // Options given on the command line win over the file.
        if (parser.isSet(modeOption) || parser.isSet(nbiotOption)) {
            // setMode takes both values at once, so the one not given is read back from the loaded
            // state. With "RS485" and nbiot true in the file, --mode MBUS changes the mode and
            // keeps nbiot true. --nbiot can switch that on, but no option switches it off.
            const QJsonObject state = simulator.state();
            simulator.setMode(parser.isSet(modeOption) ? options.mode : state.value(QStringLiteral("mode")).toString(),
                              parser.isSet(nbiotOption) || state.value(QStringLiteral("nbiot")).toBool());
        }
    }
    simulator.setFault(faultNames().value(faultName, sim::Fault::None));
    if (bootFault)
        simulator.setBootloaderFault(*bootFault);
    simulator.setAnswerDelay(answerDelayMs);
    if (breakdown)
        simulator.setBreakdown(*breakdown);

    // Signals are taken by sigwait below; block them before the answering
    // thread starts so that it inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A signal that comes before sigwait stays pending and is taken there, instead of ending the
    // process. The mask is not lifted afterwards, so a second Ctrl+C does not cut a dump short.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!simulator.start(&error))
        return failure(error);
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    // Into a pipe, stdout is fully buffered: without the flush, a reader would not get the path
    // while this thread sits in sigwait.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);

    // A failed state dump returns at once, and the flash dump is then not attempted.
    if (parser.isSet(dumpOption)
        && !writeFile(parser.value(dumpOption), QJsonDocument(simulator.state()).toJson(), &error))
        return failure(error);
    if (parser.isSet(dumpFlashOption) && !writeFile(parser.value(dumpFlashOption), simulator.firmware(), &error))
        return failure(error);
    return 0;
}

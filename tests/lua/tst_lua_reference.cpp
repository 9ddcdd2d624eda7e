#include "link/ConverterSession.h"
#include "lua/LoadFromFileThread.h"
#include "lua/LuaLiveCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextDocument>
#include <QtTest>

#include <optional>

// The editor's live check against Debian's luac5.3 -p, over the Lua files
// that Debian packages ship and deterministic mutations of them: each file
// is loaded as the editor loads it and must get the same verdict, line and
// message as luac gives for the same bytes. The corpus is read where the
// packages installed it (tools/dev.sh installs them).
namespace {

const QStringList CORPUS_PACKAGES{QStringLiteral("lua-penlight"), QStringLiteral("lua-json")};

struct Verdict {
    int line = 0;  // 0: the script parses
    QString message;
    bool operator==(const Verdict &other) const { return line == other.line && message == other.message; }
};

QString shown(const Verdict &verdict)
{
    return verdict.line == 0 ? QStringLiteral("parses") : QStringLiteral("%1: %2").arg(verdict.line).arg(verdict.message);
}

// The real files (links resolved, each once) of the packages that are installed.
QStringList corpusFiles(QStringList *missing)
{
    QSet<QString> files;
    for (const QString &package : CORPUS_PACKAGES) {
        QFile list(QStringLiteral("/var/lib/dpkg/info/%1.list").arg(package));
        if (!list.open(QIODevice::ReadOnly)) {
            *missing << package;
            continue;
        }
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QFileInfo file(QString::fromLocal8Bit(line));
            if (file.suffix() == QLatin1String("lua") && file.isFile())
                files.insert(file.canonicalFilePath());
        }
    }
    QStringList sorted = files.values();
    sorted.sort();
    return sorted;
}

// Deterministic mutations of a file's bytes, by name.
QList<QPair<QString, QByteArray>> mutations(const QByteArray &original)
{
    QList<QPair<QString, QByteArray>> variants{{QStringLiteral("as shipped"), original}};
    variants.append({QStringLiteral("shebang"), "#!/usr/bin/env lua\n" + original});
    variants.append({QStringLiteral("BOM and shebang"), "\xEF\xBB\xBF#!/usr/bin/lua5.3\n" + original});
    if (!original.contains('\r')) {
        variants.append({QStringLiteral("LF CR line ends"), QByteArray(original).replace("\n", "\n\r")});
        variants.append({QStringLiteral("CR LF line ends"), QByteArray(original).replace("\n", "\r\n")});
    }
    const QList<QByteArray> lines = original.split('\n');
    const int middle = lines.size() / 2;
    QList<QByteArray> stray = lines;
    stray[middle].prepend('@');
    variants.append({QStringLiteral("stray '@' at line %1").arg(middle + 1), stray.join('\n')});
    // Deleting a token: the last "end", and the first ")" after the middle.
    static const QRegularExpression endWord(QStringLiteral("\\bend\\b"));
    const QString latin = QString::fromLatin1(original);
    const int lastEnd = latin.lastIndexOf(endWord);
    if (lastEnd >= 0)
        variants.append({QStringLiteral("last 'end' deleted"), QByteArray(original).remove(lastEnd, 3)});
    const int paren = original.indexOf(')', original.size() / 2);
    if (paren >= 0)
        variants.append({QStringLiteral("')' deleted"), QByteArray(original).remove(paren, 1)});
    return variants;
}

// luac5.3 -p over many files in one shell, so that the test forks once.
class LuacReference {
public:
    explicit LuacReference(QString program) : m_program(std::move(program)) {}

    // The verdicts by file name; the files lie in one directory.
    QMap<QString, Verdict> check(const QString &directory, const QStringList &names) const
    {
        QProcess shell;
        shell.setWorkingDirectory(directory);
        shell.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"),
                                                      QStringLiteral("for f; do echo \"@@ $f\"; \"%1\" -p \"$f\" 2>&1; done")
                                                          .arg(m_program),
                                                      QStringLiteral("sh")}
                                              + names);
        if (!shell.waitForFinished(120000))
            qFatal("luac5.3 did not finish");
        QMap<QString, QStringList> output;
        QString current;
        for (const QString &line : QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("@@ "))) {
                current = line.mid(3);
                output.insert(current, {});
            } else if (!line.isEmpty()) {
                output[current] << line;
            }
        }
        // "luac5.3: m.lua:12: unexpected symbol near '@'"
        static const QRegularExpression located(QStringLiteral("^[^:]+: [^:]+:(\\d+): (.*)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
        QMap<QString, Verdict> verdicts;
        for (auto file = output.cbegin(); file != output.cend(); ++file) {
            if (file.value().isEmpty()) {
                verdicts.insert(file.key(), {});
                continue;
            }
            const QString error = file.value().join(QLatin1Char('\n'));
            const QRegularExpressionMatch match = located.match(error);
            verdicts.insert(file.key(), match.hasMatch() ? Verdict{match.captured(1).toInt(), match.captured(2)}
                                                         : Verdict{-1, error});
        }
        return verdicts;
    }

private:
    QString m_program;
};

} // namespace

class TestLuaReference : public QObject {
    Q_OBJECT

    ConverterSession noConverter;
    QTemporaryDir dir;
    QString luac;
    QStringList corpus;

    // The text as the editor gets it from the file; none, with the status, when it is refused.
    std::optional<QString> loadAsTheEditor(const QString &path, QString *status)
    {
        std::optional<QString> text;
        LoadFromFileThread loader(noConverter, path);
        connect(&loader, &LoadFromFileThread::loadFromFile, &loader, [&text](const QString &t) { text = t; },
                Qt::DirectConnection);
        connect(&loader, &LoadFromFileThread::setStatusLabel, &loader,
                [status](const UiText &t) { *status = t.source(); }, Qt::DirectConnection);
        loader.start();
        loader.waitForEnd();
        return text;
    }

    // What the live check of the editor reports as the syntax error.
    static Verdict liveCheck(const QString &text)
    {
        QTextDocument document;
        document.setPlainText(text);
        LuaLiveCheck check(&document);
        QList<LuaFinding> findings;
        connect(&check, &LuaLiveCheck::checked, &check, [&findings](const QList<LuaFinding> &f) { findings = f; });
        check.checkNow();
        for (const LuaFinding &finding : findings) {
            if (finding.line > 0)
                return {finding.line, finding.message.source()};
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        luac = QStandardPaths::findExecutable(QStringLiteral("luac5.3"));
        QStringList missing;
        corpus = corpusFiles(&missing);
        if (luac.isEmpty())
            QSKIP("luac5.3 is not installed (Debian package lua5.3; tools/dev.sh installs it)");
        if (corpus.isEmpty())
            QSKIP(qPrintable(QStringLiteral("No Lua corpus: install %1 (tools/dev.sh installs them)")
                                 .arg(missing.join(QStringLiteral(", ")))));
        QVERIFY(dir.isValid());
    }

    void sameVerdictAsLuac()
    {
        struct Version {
            QString where;
            QString name;  // of its file in the directory
        };
        QList<Version> versions;
        for (const QString &file : corpus) {
            QFile shipped(file);
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            for (const auto &[mutation, bytes] : mutations(shipped.readAll())) {
                const Version version{file + QStringLiteral(", ") + mutation,
                                      QStringLiteral("%1.lua").arg(versions.size())};
                QFile mutated(dir.filePath(version.name));
                QVERIFY(mutated.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(mutated.write(bytes), bytes.size());
                versions << version;
            }
        }
        QStringList names;
        for (const Version &version : versions)
            names << version.name;
        const QMap<QString, Verdict> luacVerdicts = LuacReference(luac).check(dir.path(), names);

        int refusedByBoth = 0;
        for (const Version &version : versions) {
            QString status;
            const std::optional<QString> text = loadAsTheEditor(dir.filePath(version.name), &status);
            QVERIFY2(text, qPrintable(version.where + QStringLiteral(": ") + status));
            const Verdict ours = liveCheck(*text);
            QVERIFY2(luacVerdicts.contains(version.name), qPrintable(version.where + QStringLiteral(": no luac verdict")));
            const Verdict theirs = luacVerdicts.value(version.name);
            QVERIFY2(ours == theirs, qPrintable(version.where + QStringLiteral(": ") + shown(ours)
                                                + QStringLiteral(" against luac's ") + shown(theirs)));
            refusedByBoth += ours.line > 0 ? 1 : 0;
        }
        qInfo("%d files, %d versions compared, %d refused by both", int(corpus.size()), int(versions.size()),
              refusedByBoth);
        // The mutations must break some scripts, or the comparison shows nothing.
        QVERIFY(refusedByBoth > versions.size() / 4);
    }

    // Lua takes any byte in a comment; the editor takes only text in the
    // system's encoding, and says so instead of showing a mangled script.
    void latin1ByteIsRefusedWithTheReason()
    {
        const LuacReference reference(luac);
        const QString path = dir.filePath(QStringLiteral("latin1.lua"));
        QFile shipped(corpus.first());
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QFile mutated(path);
        QVERIFY(mutated.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mutated.write(shipped.readAll() + "\n-- caf\xE9\n");
        mutated.close();
        QCOMPARE(shown(reference.check(dir.path(), {QStringLiteral("latin1.lua")}).value(QStringLiteral("latin1.lua"), {-1, {}})),
                 QStringLiteral("parses"));
        QString status;
        QVERIFY(!loadAsTheEditor(path, &status));
        QVERIFY2(status.contains(QStringLiteral("it is not text in the system's encoding (UTF-8)")), qPrintable(status));
    }
};

QTEST_MAIN(TestLuaReference)
#include "tst_lua_reference.moc"

#include "ScopedEnvironment.h"
#include "lua/LuaCompiler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where an installed tool finds the Lua cross compiler: beside the
// executable, in the user's data folder, on PATH, in this order, and what
// the error box names when it is nowhere.
namespace {

const QString SCRIPT = QStringLiteral("function onWake() api.loraSend(1, 'x') end\n");

// The dereference requires a platform that has a compiler name; just the file name is kept from
// it.
QString compilerName() { return QFileInfo(*platformCompilerName()).fileName(); }

// The stand-in under the compiler's name in `folder`; gone with the object.
class PlacedCompiler {
public:
    PlacedCompiler(const QString &folder, bool executable)
        : m_path(QDir(folder).filePath(compilerName()))
    {
        QDir().mkpath(folder);
        if (executable ? !QFile::link(LUAC_STAND_IN, m_path) : !QFile(m_path).open(QIODevice::WriteOnly))
            qFatal("cannot place the compiler at %s", qPrintable(m_path));
    }
    ~PlacedCompiler() { QFile::remove(m_path); }
    // A copy would delete the file while the other object still counts on it.
    PlacedCompiler(const PlacedCompiler &) = delete;
    PlacedCompiler &operator=(const PlacedCompiler &) = delete;

private:
    QString m_path;
};

} // namespace

class TestLuaCompilerSearch : public QObject {
    Q_OBJECT

    static QString besideApplication() { return QCoreApplication::applicationDirPath(); }

private slots:
    // A compiler left beside the test by an aborted run would spoil every case.
    void init() { QFile::remove(QDir(besideApplication()).filePath(compilerName())); }

    void firstPlaceThatHoldsIt_data()
    {
        QTest::addColumn<bool>("besideTool");
        QTest::addColumn<QString>("inDataFolder");  // "", "program" or "file" (not executable)
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<QString>("found");  // "tool", "data", "path" or "" for nowhere
        QTest::newRow("beside the tool only") << true << "" << false << "tool";
        QTest::newRow("beside the tool wins over the data folder") << true << "program" << true << "tool";
        QTest::newRow("data folder only") << false << "program" << false << "data";
        QTest::newRow("data folder wins over PATH") << false << "program" << true << "data";
        QTest::newRow("PATH only") << false << "" << true << "path";
        // A file that cannot be executed does not end the search; the next place gets its turn.
        QTest::newRow("not executable in the data folder: PATH") << false << "file" << true << "path";
        QTest::newRow("nowhere") << false << "" << false << "";
        QTest::newRow("not executable and nowhere else") << false << "file" << false << "";
    }
    void firstPlaceThatHoldsIt()
    {
        QFETCH(bool, besideTool);
        QFETCH(QString, inDataFolder);
        QFETCH(bool, onPath);
        QFETCH(QString, found);
        QTemporaryDir home;
        const QString dataFolder = home.filePath("data/movrant");
        const QString pathFolder = home.filePath("bin");
        QDir().mkpath(pathFolder);
        const ScopedEnvironment data("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        // The first PATH entry is a folder that is not created, so the search has to pass over it
        // to reach the second.
        const ScopedEnvironment path("PATH", (home.filePath("empty") + ':' + pathFolder).toLocal8Bit());
        // Held by pointer because PlacedCompiler can be neither copied nor moved. The cleanup
        // matters most for the application's folder, which does not vanish with home.
        std::vector<std::unique_ptr<PlacedCompiler>> placed;
        if (besideTool)
            placed.push_back(std::make_unique<PlacedCompiler>(besideApplication(), true));
        if (!inDataFolder.isEmpty())
            placed.push_back(std::make_unique<PlacedCompiler>(dataFolder, inDataFolder == "program"));
        if (onPath)
            placed.push_back(std::make_unique<PlacedCompiler>(pathFolder, true));

        const LuaCompilerSetup setup = LuaCompilerSetup::find();
        // The list is the same in every row, whichever place wins, and PATH stands in it as a
        // word, not as its folders.
        QCOMPARE(setup.searched, (QStringList{besideApplication(), dataFolder, "PATH"}));
        const QMap<QString, QString> folders{{"tool", besideApplication()}, {"data", dataFolder}, {"path", pathFolder}};
        // When nothing is found, the directory falls back to the application's own folder, and the
        // compile below then reports the missing compiler.
        QCOMPARE(setup.directory, found.isEmpty() ? besideApplication() : folders[found]);

        const Result<QByteArray> result = compileLua(SCRIPT.toUtf8(), setup);
        if (found.isEmpty()) {
            QVERIFY(!result);
            QCOMPARE(result.failure().detail.source(),
                     QStringLiteral("Missing lua cross binary\nLooked for %1 in: %2, %3, PATH")
                         .arg(compilerName(), besideApplication(), dataFolder));
        } else {
            // QVERIFY2 can evaluate its message on success too, so failure() is asked for only
            // when there is one.
            QVERIFY2(result, qPrintable(result ? QString() : result.failure().detail.source()));
        }
    }
};

QTEST_GUILESS_MAIN(TestLuaCompilerSearch)
#include "tst_lua_compiler_search.moc"

/*
 * Gives the refresh script a temporary copy of a .ts file, then compares that copy with the file
 * in the source tree. Both are read into maps keyed by context and source text. A key found in
 * just one map is a text that is new or gone. The last loop then checks the kept translations for
 * their type, the blanks at their ends and their placeholders.
 */
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// The Czech and Croatian sources translate every text that lupdate finds in
// src/, and nothing else: no text left unfinished, none kept after its source
// is gone. The check runs the refresh script over copies of the files.
class TestTranslationFiles : public QObject {
    Q_OBJECT

    struct Entry {
        QString translation;
        QString type;  // "unfinished", "obsolete", "vanished" or empty
    };
    // Context and source text, joined by a line break.
    using Entries = QMap<QString, Entry>;

    // Stops the whole run through qFatal when the file can't be opened or parsed, so a test never
    // compares a half-read map. A later message with the same key replaces the earlier one.
    static Entries readTs(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        Entries entries;
        QXmlStreamReader xml(&file);
        QString context, source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // The type has to be taken first: readElementText moves the reader to the end tag,
                // where the attributes are gone.
                const QString type = xml.attributes().value("type").toString();
                entries.insert(context + '\n' + source, {xml.readElementText(), type});
            }
        }
        // Malformed XML ends the loop as well, and so does a child element inside a text that was
        // read, so the error is told apart from a normal end here.
        if (xml.hasError())
            qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
        return entries;
    }
    static QString tsPath(const QString &lang) { return QStringLiteral(MOVRANT_SOURCE_DIR "/src/ui/i18n/") + lang + ".ts"; }
    static QStringList placeholders(const QString &text)
    {
        QStringList found;
        QRegularExpressionMatchIterator it = QRegularExpression("%\\d").globalMatch(text);
        while (it.hasNext())
            found << it.next().captured();
        // Sorted so that a translation may reorder them: "%2 of %1" and "%1 of %2" both give %1,
        // %2. Repeats stay in the list, so their number has to match too.
        found.sort();
        return found;
    }

private slots:
    void translatesEveryText_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("Czech") << "cs_CZ";
        QTest::newRow("Croatian") << "hr_HR";
    }
    void translatesEveryText()
    {
        QFETCH(QString, lang);
        QTemporaryDir dir;
        const QString copy = dir.filePath(lang + ".ts");
        QVERIFY(QFile::copy(tsPath(lang), copy));
        QProcess refresh;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUPDATE", MOVRANT_LUPDATE);
        refresh.setProcessEnvironment(environment);
        refresh.start("bash", {MOVRANT_SOURCE_DIR "/tools/update-translations.sh", copy});
        QVERIFY(refresh.waitForFinished(60000));
        QVERIFY2(refresh.exitCode() == 0, refresh.readAllStandardError().constData());

        const Entries kept = readTs(tsPath(lang));
        const Entries found = readTs(copy);
        // With two empty maps the loops below would have nothing to check and the test would pass.
        QVERIFY(!kept.isEmpty());
        for (const QString &key : found.keys())
            QVERIFY2(kept.contains(key), qPrintable("not translated yet: " + key));
        for (const QString &key : kept.keys())
            QVERIFY2(found.contains(key), qPrintable("no longer in the sources: " + key));

        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            // Takes all that follows the first line break, so a source with line breaks of its own
            // stays whole: "Ctx\na\nb" gives "a\nb".
            const QString source = it.key().section('\n', 1);
            const QString &translation = it->translation;
            QVERIFY2(it->type.isEmpty() && !translation.isEmpty(), qPrintable("unfinished: " + it.key()));
            // Texts are joined to others around them: blanks at either end and placeholders stay.
            QVERIFY2(source.startsWith(' ') == translation.startsWith(' ')
                         && source.endsWith(' ') == translation.endsWith(' '),
                     qPrintable("blanks at the ends differ: " + it.key()));
            QVERIFY2(placeholders(source) == placeholders(translation), qPrintable("placeholders differ: " + it.key()));
        }
    }
};

QTEST_GUILESS_MAIN(TestTranslationFiles)
#include "tst_translation_files.moc"

#include "LanguageArea.h"

#include "WindowServices.h"
#include "base/RunLog.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSignalBlocker>
#include <QTranslator>

#include <algorithm>

namespace {

const QString SOURCE_LANGUAGE = QStringLiteral("en_US");
const QString TRANSLATIONS_DIR = QStringLiteral("i18n");

QString &systemLocaleForTests()
{
    static QString name;
    return name;
}

QString systemLocaleName()
{
    return systemLocaleForTests().isEmpty() ? QLocale::system().name() : systemLocaleForTests();
}

// Beside the executable in a build tree, under share/movrant when installed,
// under the working directory as a last resort.
QStringList translationDirs()
{
    const QDir applicationDir(QCoreApplication::applicationDirPath());
    return {applicationDir.filePath(TRANSLATIONS_DIR),
            applicationDir.filePath(QStringLiteral("../share/movrant/") + TRANSLATIONS_DIR), TRANSLATIONS_DIR};
}

// Qt's own texts (standard buttons, file dialogs) as the platform ships
// them, e.g. qtbase_cs.qm for cs_CZ.
bool loadQtTranslation(QTranslator &translator, const QString &lang)
{
    return translator.load(QStringLiteral("qtbase_") + lang, QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

} // namespace

const QStringList LanguageArea::LANGUAGES = {SOURCE_LANGUAGE, QStringLiteral("cs_CZ"), QStringLiteral("hr_HR")};

QString LanguageArea::startLanguage(const QString &systemLocale)
{
    return LANGUAGES.contains(systemLocale) ? systemLocale : SOURCE_LANGUAGE;
}

void LanguageArea::setSystemLocaleForTests(const QString &name) { systemLocaleForTests() = name; }

LanguageArea::LanguageArea(Ui_MainWindow &ui, QMainWindow *window, WindowServices &services)
    : m_ui(ui)
    , m_window(window)
    , m_services(services)
{
    // Each language in its own words, so that a user who cannot read the
    // current one finds theirs; the locale name is the item's value.
    static const QStringList ownNames{QStringLiteral("English"), QString::fromUtf8("Čeština"),
                                      QStringLiteral("Hrvatski")};
    m_ui.cbLanguage->clear();
    for (int i = 0; i < LANGUAGES.size(); ++i)
        m_ui.cbLanguage->addItem(ownNames.at(i), LANGUAGES.at(i));
}

// The application outlives the window: its translation goes with it.
LanguageArea::~LanguageArea() { removeTranslations(); }

void LanguageArea::removeTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

void LanguageArea::startInSystemLanguage()
{
    const QString systemLocale = systemLocaleName();
    print(QStringLiteral("System locale: ") + systemLocale);
    changeLanguage(startLanguage(systemLocale));
}

void LanguageArea::changeLanguage_indexChanged() { changeLanguage(m_ui.cbLanguage->currentData().toString()); }

void LanguageArea::changeLanguage(const QString &lang)
{
    removeTranslations();
    m_translator = std::make_unique<QTranslator>();
    m_qtTranslator = std::make_unique<QTranslator>();
    {
        const QSignalBlocker noSecondChange(m_ui.cbLanguage);
        m_ui.cbLanguage->setCurrentIndex(std::max(0, m_ui.cbLanguage->findData(lang)));
    }
    if (lang != SOURCE_LANGUAGE)
        installTranslation(lang);
    m_ui.retranslateUi(m_window);
    m_services.retranslateStatus();
    print(QStringLiteral("Changing locale to: ") + lang);
    emit languageChanged();
}

// A missing or unreadable file leaves the window in English, Qt's texts
// included; only the run log says so.
void LanguageArea::installTranslation(const QString &lang)
{
    const QStringList dirs = translationDirs();
    const bool loaded = std::any_of(dirs.begin(), dirs.end(),
                                    [&](const QString &dir) { return m_translator->load(lang, dir); });
    if (!loaded) {
        print(QStringLiteral("Could not load locale file for: ") + lang + QLatin1Char('!'));
        return;
    }
    // The last installed is asked first: the tool's own texts win over Qt's.
    if (loadQtTranslation(*m_qtTranslator, lang))
        QCoreApplication::installTranslator(m_qtTranslator.get());
    else
        print(QStringLiteral("Could not load Qt's translation for: ") + lang);
    QCoreApplication::installTranslator(m_translator.get());
    print(QStringLiteral("Loaded locale file for: ") + lang);
}

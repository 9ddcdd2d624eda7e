#include "LanguageArea.h"

#include "WindowServices.h"
#include "base/RunLog.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>
#include <QDir>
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

// Beside the executable when installed; under the working directory when
// run from a build or source tree.
QStringList translationDirs()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(TRANSLATIONS_DIR), TRANSLATIONS_DIR};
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
    m_ui.cbLanguage->clear();
    m_ui.cbLanguage->addItems(LANGUAGES);
}

// The application outlives the window: its translation goes with it.
LanguageArea::~LanguageArea()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void LanguageArea::startInSystemLanguage()
{
    const QString systemLocale = systemLocaleName();
    print(QStringLiteral("System locale: ") + systemLocale);
    changeLanguage(startLanguage(systemLocale));
}

void LanguageArea::changeLanguage_indexChanged() { changeLanguage(m_ui.cbLanguage->currentText()); }

void LanguageArea::changeLanguage(const QString &lang)
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator = std::make_unique<QTranslator>();
    {
        const QSignalBlocker noSecondChange(m_ui.cbLanguage);
        m_ui.cbLanguage->setCurrentIndex(std::max(0, m_ui.cbLanguage->findText(lang)));
    }
    if (lang != SOURCE_LANGUAGE)
        installTranslation(lang);
    m_ui.retranslateUi(m_window);
    m_services.retranslateStatus();
    print(QStringLiteral("Changing locale to: ") + lang);
    emit languageChanged();
}

// A missing or unreadable file leaves the window in English; only the run log says so.
void LanguageArea::installTranslation(const QString &lang)
{
    for (const QString &dir : translationDirs()) {
        if (m_translator->load(lang, dir)) {
            QCoreApplication::installTranslator(m_translator.get());
            print(QStringLiteral("Loaded locale file for: ") + lang);
            return;
        }
    }
    print(QStringLiteral("Could not load locale file for: ") + lang + QLatin1Char('!'));
}

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QMainWindow;
class QTranslator;
class Ui_MainWindow;
class WindowServices;

// The window's language: English as written in the sources, Czech and
// Croatian from the compiled translation files in "i18n" (beside the
// executable in a build tree, share/movrant/i18n when installed), with Qt's
// own translation for its standard texts. Runs on the GUI thread only.
class LanguageArea : public QObject {
    Q_OBJECT
public:
    // The entries of cbLanguage, in this order; the first needs no file.
    static const QStringList LANGUAGES;
    // The language to start in for the system locale's name.
    static QString startLanguage(const QString &systemLocale);
    // Windows created afterwards take this as the system locale's name; empty: the real one.
    static void setSystemLocaleForTests(const QString &name);

    LanguageArea(Ui_MainWindow &ui, QMainWindow *window, WindowServices &services);
    ~LanguageArea() override;

    // Switches to the system locale's language, once the window is wired.
    void startInSystemLanguage();
    void changeLanguage(const QString &lang);
    void changeLanguage_indexChanged();

signals:
    // The form's texts are set again in the new language; areas set again
    // the texts they set themselves.
    void languageChanged();

private:
    void installTranslation(const QString &lang);
    void removeTranslations();

    Ui_MainWindow &m_ui;
    QMainWindow *m_window;
    WindowServices &m_services;
    // The translator of the last change; installed only when its file loaded.
    std::unique_ptr<QTranslator> m_translator;
    // Qt's own texts in the same language; installed when the platform has them.
    std::unique_ptr<QTranslator> m_qtTranslator;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A text for the user, kept in its source language until a front end shows
// it: the window translates it on its own thread (context "MainWindow"), the
// command line prints it as it is. Workers and core functions hand these over
// instead of translated strings, since translating is only safe on the thread
// that installs the translators.
//
// Sources must be marked for lupdate at the call site:
//     UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Saving"))
class UiText {
public:
    UiText() = default;
    static UiText tr(const char *source);
    static UiText plain(const QString &text);

    // Fills the next %n of the last translatable part, after translation.
    UiText arg(const QString &value) const;
    UiText arg(int value) const;

    UiText operator+(const UiText &other) const;
    UiText operator+(const QString &plainText) const;

    bool isEmpty() const;
    QString translated() const;
    QString source() const;

private:
    struct Part {
        QByteArray source;  // empty for a plain part
        QString plain;
        QStringList args;
    };
    QList<Part> m_parts;
};
Q_DECLARE_METATYPE(UiText)

#pragma once

#include "LuaSyntaxCheck.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTextDocument;

// Checks a script document while it is edited, once typing pauses: the
// syntax with the Lua parser and the required functions. The line of a
// syntax error is underlined by the document's LuaHighlighter (also one
// attached later) and all findings are reported through `checked`.
// Advice only: it neither blocks nor changes anything that is sent.
class LuaLiveCheck : public QObject {
    Q_OBJECT
public:
    // A pause in typing this long starts a check.
    static constexpr int PAUSE_MS = 400;

    // Lives as long as the document unless given another parent.
    explicit LuaLiveCheck(QTextDocument *document, QObject *parent = nullptr);

    // The converter's radio decides which send function is required.
    void setNbiot(bool isNBIoT);
    // Checks at once, also when the text has not changed since the last check.
    void checkNow();

signals:
    void checked(const QList<LuaFinding> &findings);

private:
    void restartPauseIfEdited();
    void check();
    void mark(int line);

    QTextDocument *m_document;
    QTimer m_pause;
    bool m_isNBIoT = false;
    bool m_checkedOnce = false;
    QString m_checkedText;
    QString m_editedText;
};

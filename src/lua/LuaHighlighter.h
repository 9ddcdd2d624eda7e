#pragma once

#include <QMap>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

class QTextDocument;

// A text format in the named colour (an SVG colour keyword), bold and/or
// italic when `style` says so.
QTextCharFormat format(const QString &colorName, const QString &style = QString());

// The highlighting styles by key: keyword, defaultFunctions, luaApi,
// operator, defclass, string, comment, numbers.
const QMap<QString, QTextCharFormat> &STYLES();

// Lua syntax colours for a script or console pane, line by line: no state
// is carried from one line to the next, so strings and comments end with
// their line. Rules apply in order and a later one wins where they overlap.
// Also underlines the line that the document's marked line names (see
// LuaLiveCheck).
class LuaHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit LuaHighlighter(QTextDocument *document);

    // Replaces any LuaHighlighter of the document with a new one, which
    // highlights the whole text afresh.
    static LuaHighlighter *attachFresh(QTextDocument *document);

    static const QStringList keywords;
    static const QStringList defaultFunctions;
    static const QStringList luaApi;
    static const QStringList operators;

    // Dynamic property of the document: the 1-based line to underline, 0 for none.
    static const char *const MARKED_LINE_PROPERTY;

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule {
        QRegExp pattern;
        int group;
        QTextCharFormat format;
    };
    static const QVector<Rule> &sharedRules();
    void underlineIfMarked(int length);

    // This highlighter's copy of the shared rules (their matching keeps state).
    QVector<Rule> m_rules;
};

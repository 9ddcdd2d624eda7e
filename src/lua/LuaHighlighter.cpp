/*
 * Colours Lua text line by line with a list of regular expressions and adds a red wave under one
 * marked line. The patterns are built once in sharedRules from the word lists and STYLES, and a
 * highlighter takes its own copy at its first line with text. highlightBlock then applies the
 * rules in order and calls underlineIfMarked last. The marked line arrives through a dynamic
 * property of the document, so whoever sets it must also have the affected lines highlighted
 * again.
 */
#include "LuaHighlighter.h"

#include <QColor>
#include <QTextDocument>

QTextCharFormat format(const QString &colorName, const QString &style)
{
    QTextCharFormat charFormat;
    charFormat.setForeground(QColor(colorName));
    // The style is searched for both words independently, so "bold italic" sets both and an empty
    // style sets neither.
    if (style.contains(QLatin1String("bold")))
        charFormat.setFontWeight(QFont::Bold);
    if (style.contains(QLatin1String("italic")))
        charFormat.setFontItalic(true);
    return charFormat;
}

const QMap<QString, QTextCharFormat> &STYLES()
{
    static const QMap<QString, QTextCharFormat> styles{
        {QStringLiteral("keyword"), format(QStringLiteral("blue"))},
        {QStringLiteral("defaultFunctions"), format(QStringLiteral("darkBlue"))},
        {QStringLiteral("luaApi"), format(QStringLiteral("darkBlue"))},
        {QStringLiteral("operator"), format(QStringLiteral("red"))},
        {QStringLiteral("defclass"), format(QStringLiteral("black"), QStringLiteral("bold"))},
        {QStringLiteral("string"), format(QStringLiteral("darkMagenta"))},
        {QStringLiteral("comment"), format(QStringLiteral("darkGreen"), QStringLiteral("italic"))},
        {QStringLiteral("numbers"), format(QStringLiteral("brown"))},
    };
    return styles;
}

// The setter and underlineIfMarked share this key; the property sits on the document, so it
// survives a change of highlighter.
const char *const LuaHighlighter::MARKED_LINE_PROPERTY = "luaMarkedLine";

const QStringList LuaHighlighter::keywords{
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
    "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};

const QStringList LuaHighlighter::defaultFunctions{
    "print", "tostring", "dofile", "dostring", "next", "nextvar", "tonumber", "type", "assert", "error",
    "setglobal", "setfallback", "strfind", "strlen", "strsub", "strlower", "strupper", "ascii", "format",
    "readfrom", "writeto", "appendto", "remove", "rename", "tmpname", "read", "readuntil", "write", "date",
    "exit"};

const QStringList LuaHighlighter::luaApi{
    "onWake", "onStartup", "ledControl", "delayms", "loraSend", "loraSetup", "loraListenClassC", "nbSend",
    "nbAT", "mbusTransaction", "mbusSetup", "mbusState", "rs485Send", "rs485Setup", "rs485State",
    "rs485Receive", "modbusCrc", "nvtProcess", "nvtEncode", "wmbusSetup", "wmbusSetCField", "wmbusSetHeader",
    "wmbusGetTemp", "wmbusSendFrame", "wmbusReceiveFrame", "S0readCounter", "S0setThreshold",
    "S0initializeCounter", "DIOwaitForEvent", "DIOreadPin", "DIOwritePin", "getTick", "getGUIContext",
    "getUniqueNumber", "getVar", "setVar", "setVerbosity", "getBatteryVoltage", "wakeUpAt", "wakeUpIn",
    "getTimeDate", "dumpArray"};

// These are regular expressions, not plain text, so characters with a special meaning are escaped.
// Overlaps such as ">" and ">=" do no harm, as all of them get the same colour.
const QStringList LuaHighlighter::operators{
    "=", "\\.\\.", "==", "!=", "<", "<=", ">", ">=", "\\+", "-", "\\*", "/", "//",
    "\\%", "\\*\\*", "\\+=", "-=", "\\*=", "/=", "\\%=", "\\^", "\\|", "\\&", "\\~", ">>", "<<"};

LuaHighlighter::LuaHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

// Compiling the patterns is most of a highlighter's cost: they are compiled
// once for all panes, when the first line with text needs them, not when the
// window's empty panes get their highlighters at start-up.
const QVector<LuaHighlighter::Rule> &LuaHighlighter::sharedRules()
{
    static const QVector<Rule> rules = [] {
        QVector<Rule> all;
        const QMap<QString, QTextCharFormat> &styles = STYLES();
        // The word boundaries keep "end" from matching inside "endpoint".
        const auto words = [&](const QStringList &list, const char *style) {
            for (const QString &word : list)
                all.append({QRegExp(QStringLiteral("\\b") + word + QStringLiteral("\\b")), 0, styles[style]});
        };
        words(keywords, "keyword");
        words(defaultFunctions, "defaultFunctions");
        words(luaApi, "luaApi");
        for (const QString &pattern : operators)
            all.append({QRegExp(pattern), 0, styles["operator"]});
        // Placed behind the words and operators because setFormat replaces what an earlier rule
        // set: "local" inside a comment ends up in the comment style, not as a keyword. The
        // defclass rule uses group 1, so only the function's name turns bold and the word
        // "function" keeps its keyword colour.
        const QVector<Rule> rest{
            {QRegExp(QStringLiteral("\"[^\"\\\\]*(\\\\.[^\"\\\\]*)*\"")), 0, styles["string"]},
            {QRegExp(QStringLiteral("'[^'\\\\]*(\\\\.[^'\\\\]*)*'")), 0, styles["string"]},
            {QRegExp(QStringLiteral("--[^\n]*")), 0, styles["comment"]},
            {QRegExp(QStringLiteral("\\bfunction\\b\\s*(\\w+)")), 1, styles["defclass"]},
            {QRegExp(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b")), 0, styles["numbers"]},
            {QRegExp(QStringLiteral("\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b")), 0, styles["numbers"]},
            {QRegExp(QStringLiteral("\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b")), 0, styles["numbers"]},
        };
        return all + rest;
    }();
    return rules;
}

LuaHighlighter *LuaHighlighter::attachFresh(QTextDocument *document)
{
    // findChildren returns a list of its own, so deleting children inside the loop does not
    // disturb it. An old highlighter is detached first, which stops it from formatting the
    // document alongside the new one.
    for (LuaHighlighter *old : document->findChildren<LuaHighlighter *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->setDocument(nullptr);
        delete old;
    }
    return new LuaHighlighter(document);
}

void LuaHighlighter::highlightBlock(const QString &text)
{
    // An empty line has nothing to colour or underline.
    if (text.isEmpty()) {
        // The same constant state as at the end of the method: an unchanged state tells Qt that
        // the next line need not be highlighted again.
        setCurrentBlockState(0);
        return;
    }
    if (m_rules.isEmpty())
        m_rules = sharedRules();
    for (Rule &rule : m_rules) {
        int index = rule.pattern.indexIn(text, 0);
        while (index >= 0) {
            // Moves from the start of the match to the start of the coloured group. For "function
            // foo()" the defclass rule matches at 0, colours 3 characters from 9 and searches on
            // from 12.
            index = rule.pattern.pos(rule.group);
            const int length = rule.pattern.cap(rule.group).length();
            setFormat(index, length, rule.format);
            // A match of no length would be found again at the same place.
            index = rule.pattern.indexIn(text, index + qMax(length, 1));
        }
    }
    // Has to follow the rules, as their setFormat calls would wipe out the underline.
    underlineIfMarked(text.length());
    setCurrentBlockState(0);
}

void LuaHighlighter::underlineIfMarked(int length)
{
    const QVariant marked = document()->property(MARKED_LINE_PROPERTY);
    // The property counts lines from 1 and block numbers start at 0. A value of 0 therefore
    // matches no line.
    if (!marked.isValid() || marked.toInt() != currentBlock().blockNumber() + 1)
        return;
    // Goes character by character because neighbours may have different colours: each format is
    // read back, given the underline and stored again, which keeps its colour and weight.
    for (int i = 0; i < length; ++i) {
        QTextCharFormat marking = QSyntaxHighlighter::format(i);
        marking.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        marking.setUnderlineColor(Qt::red);
        setFormat(i, 1, marking);
    }
}

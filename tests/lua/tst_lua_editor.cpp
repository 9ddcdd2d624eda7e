/*
 * Checks how Lua text is coloured, which syntax errors are found and how the live check brings the
 * two together. LuaLiveCheck waits for a pause after a text change, emits its findings and leaves
 * the faulty line's number in a property of the document, from which the highlighter draws the
 * wavy underline. Findings and that property count lines from 1, while text blocks and the helpers
 * here count from 0.
 */
#include "lua/LuaHighlighter.h"
#include "lua/LuaLiveCheck.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

// Editor support: highlighting, the syntax check and its mark on the line.
namespace {

// The highlighter's format of one character (line and column from 0), once
// a new highlighter has done its first pass, which it runs from the event loop.
QTextCharFormat formatAt(const QTextDocument &document, int line, int column)
{
    QCoreApplication::processEvents();
    const QTextBlock block = document.findBlockByNumber(line);
    QTextCharFormat found;
    // A syntax highlighter stores its formats in the block's layout and leaves the document's own
    // character formats alone, so they are read there. A range with start 4 and length 2 covers
    // columns 4 and 5. Where no range matches, the result is a default format.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (column >= range.start && column < range.start + range.length)
            found = range.format;
    }
    return found;
}

// Looks at the line's first character, so an empty line counts as not underlined.
bool underlined(const QTextDocument &document, int line)
{
    return formatAt(document, line, 0).underlineStyle() == QTextCharFormat::WaveUnderline;
}

} // namespace

class TestLuaEditor : public QObject {
    Q_OBJECT

private slots:
    void wordLists()
    {
        // The sizes catch a word lost or added by accident; whoever changes a list on purpose
        // changes its number here.
        QCOMPARE(LuaHighlighter::keywords.size(), 22);
        QCOMPARE(LuaHighlighter::defaultFunctions.size(), 30);
        QCOMPARE(LuaHighlighter::luaApi.size(), 42);
        QCOMPARE(LuaHighlighter::operators.size(), 26);
    }

    void highlighting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("at");  // the first occurrence of this text
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("repeat at the start") << "repeat" << "repeat" << "#0000ff" << false << false;
        QTest::newRow("repeat indented") << "   repeat" << "repeat" << "#0000ff" << false << false;
        QTest::newRow("assigned number") << "x = 10 -- wait 5 s" << "10" << "#a52a2a" << false << false;
        QTest::newRow("assignment") << "x = 10 -- wait 5 s" << "=" << "#ff0000" << false << false;
        // Numbers keep their colour inside a comment, while the words around them take the
        // comment's.
        QTest::newRow("number in a comment") << "x = 10 -- wait 5 s" << "5" << "#a52a2a" << false << false;
        QTest::newRow("comment text") << "x = 10 -- wait 5 s" << "wait" << "#006400" << false << true;
        // The highlighter takes "--" for a comment even within quotes, so the t behind the closing
        // quote is coloured as one too.
        QTest::newRow("-- inside a string") << "s = \"a -- b\" .. t" << "t" << "#006400" << false << true;
        // The string's colour wins over the keyword's.
        QTest::newRow("string") << "s = 'and'" << "and" << "#8b008b" << false << false;
        QTest::newRow("function keyword") << "function onWake()" << "function" << "#0000ff" << false << false;
        QTest::newRow("function name") << "function onWake()" << "onWake" << "#000000" << true << false;
        QTest::newRow("converter API") << "api.loraSend(1)" << "loraSend" << "#00008b" << false << false;
        // The plus gets the number's colour and not the operators' red, although it follows a
        // name.
        QTest::newRow("sign after a word joins the number") << "x+1" << "+" << "#a52a2a" << false << false;
    }
    void highlighting()
    {
        QFETCH(QString, line);
        QFETCH(QString, at);
        QFETCH(QString, color);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QTextDocument document(line);
        // The document is the highlighter's parent and deletes it.
        new LuaHighlighter(&document);
        const QTextCharFormat format = formatAt(document, 0, line.indexOf(at));
        QCOMPARE(format.foreground().color().name(), color);
        QCOMPARE(format.fontWeight() == QFont::Bold, bold);
        QCOMPARE(format.fontItalic(), italic);
    }

    void attachFreshKeepsOneHighlighter()
    {
        QTextDocument document(QStringLiteral("end"));
        LuaHighlighter::attachFresh(&document);
        LuaHighlighter::attachFresh(&document);
        // Counted before any events are processed, so the first highlighter must be gone by the
        // time the second call returns.
        QCOMPARE(document.findChildren<LuaHighlighter *>().size(), 1);
        QCOMPARE(formatAt(document, 0, 0).foreground().color().name(), "#0000ff");
    }

    void syntaxCheck_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        // An empty message means that no finding is expected, and the line number is then not
        // looked at.
        QTest::newRow("good") << "function onWake()\n  api.loraSend(1, 'x')\nend\n" << 0 << "";
        QTest::newRow("double =") << "x = = 1" << 1 << "unexpected symbol near '='";
        // The newline after "return 1" opens a third line, and the end of the text is met there.
        QTest::newRow("missing end")
            << "function f()\n  return 1\n" << 3 << "'end' expected (to close 'function' at line 1) near <eof>";
        QTest::newRow("open brace") << "local t = {1, 2\nprint(t)" << 2
                                    << "'}' expected (to close '{' at line 1) near 'print'";
        QTest::newRow("one end too many") << "if x then\n  y = 1\nelse\n  y = 2\nend end" << 5
                                          << "<eof> expected near 'end'";
        QTest::newRow("unfinished string") << "s = \"unfinished\nx = 1" << 1 << "unfinished string near '\"unfinished'";
        // Skipped as Lua's own loader skips it; the lines keep their numbers.
        QTest::newRow("shebang") << "#!/usr/bin/env lua\nx = 1\n" << 0 << "";
        QTest::newRow("error after a shebang") << "#!/usr/bin/env lua\nx = = 1" << 2 << "unexpected symbol near '='";
        QTest::newRow("nothing but a shebang") << "#!/usr/bin/lua" << 0 << "";
        QTest::newRow("'#' on a later line") << "x = 1\n# x" << 2 << "unexpected symbol near '#'";
        QTest::newRow("bytecode is not a script") << "\x1bLua" << 0 << "attempt to load a binary chunk (mode is 't')";
    }
    void syntaxCheck()
    {
        QFETCH(QString, code);
        QFETCH(int, line);
        QFETCH(QString, message);
        const std::optional<LuaFinding> finding = checkLuaSyntax(code);
        // Stops the test when a finding is missing or unexpected, before its fields are compared.
        QCOMPARE(finding.has_value(), !message.isEmpty());
        if (finding) {
            QCOMPARE(finding->line, line);
            QCOMPARE(finding->message.source(), message);
        }
    }

    void findingsIncludeMissingFunctions()
    {
        // A syntax error does not hide the missing functions: both are reported, the error first.
        // The second finding's text has no line prefix, since it concerns the whole script.
        const QList<LuaFinding> findings = luaFindings(QStringLiteral("x = = 1"), false);
        QCOMPARE(findings.size(), 2);
        QCOMPARE(findingText(findings.at(0)).source(), "Line 1: unexpected symbol near '='");
        QCOMPARE(findingText(findings.at(1)).source(), "Missing functions in your Lua script! onWake, api.loraSend");
        // With true the requirements differ: this text passes without api.loraSend.
        QVERIFY(luaFindings(QStringLiteral("onWake() onStartup() api.nbAT()"), true).isEmpty());
    }

    // Typing is checked once it pauses; the error's line is underlined, also
    // by a highlighter attached later, and the mark goes when it is mended.
    void liveCheckMarksTheLine()
    {
        QTextDocument document;
        LuaHighlighter::attachFresh(&document);
        LuaLiveCheck check(&document);
        QSignalSpy checked(&check, &LuaLiveCheck::checked);
        // Three changes with no event loop in between stand for quick typing. The pause starts
        // anew with each, so one check runs, on the last text.
        for (const char *typed : {"api.loraSend(1)\n", "api.loraSend(1)\nx = ", "api.loraSend(1)\nx = = 2\n"})
            document.setPlainText(QString::fromLatin1(typed));
        QVERIFY(checked.isEmpty());
        QVERIFY(checked.wait(LuaLiveCheck::PAUSE_MS * 5));
        QCOMPARE(checked.size(), 1);
        const QList<LuaFinding> findings = checked.at(0).at(0).value<QList<LuaFinding>>();
        // onWake is missing from this text as well, but the live check reports the syntax error
        // alone.
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.at(0).line, 2);
        QVERIFY(underlined(document, 1));
        QVERIFY(!underlined(document, 0));
        // The new highlighter finds the mark in the document's property; no new check has run by
        // then.
        LuaHighlighter::attachFresh(&document);
        QVERIFY(underlined(document, 1));

        document.setPlainText(QStringLiteral("api.loraSend(1)\nx = 2\n"));
        QVERIFY(checked.wait(LuaLiveCheck::PAUSE_MS * 5));
        QVERIFY(checked.last().at(0).value<QList<LuaFinding>>().isEmpty());
        QVERIFY(!underlined(document, 1));
    }

    // A pane coloured afresh more often than the pause (the window does so
    // whenever the interface comes back) changes no text: the check still runs.
    void recolouringDoesNotPostponeTheCheck()
    {
        QTextDocument document;
        LuaLiveCheck check(&document);
        QSignalSpy checked(&check, &LuaLiveCheck::checked);
        QTimer recolour;
        // At a quarter of the pause, a check that took recolouring for typing would be put off
        // again and again, and the wait below would time out.
        recolour.setInterval(LuaLiveCheck::PAUSE_MS / 4);
        QObject::connect(&recolour, &QTimer::timeout, &document, [&document] { LuaHighlighter::attachFresh(&document); });
        recolour.start();
        document.setPlainText(QStringLiteral("x = = 2\n"));
        QVERIFY(checked.wait(LuaLiveCheck::PAUSE_MS * 10));
        QCOMPARE(document.property(LuaHighlighter::MARKED_LINE_PROPERTY).toInt(), 1);
    }

    // An error at the end of the text is marked on the last line with text.
    void errorAtTheEndMarksTheLastLineWithText()
    {
        QTextDocument document(QStringLiteral("function f()\n  return 1\n\n"));
        LuaHighlighter::attachFresh(&document);
        LuaLiveCheck check(&document);
        // Checks at once, without the pause, so the property can be read on the next line.
        check.checkNow();
        QCOMPARE(document.property(LuaHighlighter::MARKED_LINE_PROPERTY).toInt(), 2);
        QVERIFY(underlined(document, 1));
    }
};

// Text layout and fonts need a GUI application, so this test cannot use the guiless main.
QTEST_MAIN(TestLuaEditor)
#include "tst_lua_editor.moc"

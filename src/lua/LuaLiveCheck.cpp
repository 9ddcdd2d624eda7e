#include "LuaLiveCheck.h"

#include "LuaHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>

LuaLiveCheck::LuaLiveCheck(QTextDocument *document, QObject *parent)
    : QObject(parent ? parent : document)
    , m_document(document)
{
    qRegisterMetaType<LuaFinding>("LuaFinding");
    qRegisterMetaType<QList<LuaFinding>>("QList<LuaFinding>");
    m_pause.setSingleShot(true);
    m_pause.setInterval(PAUSE_MS);
    connect(&m_pause, &QTimer::timeout, this, &LuaLiveCheck::check);
    connect(document, &QTextDocument::contentsChanged, this, &LuaLiveCheck::restartPauseIfEdited);
}

// Colouring a line, or the whole text by a fresh highlighter, reports a
// change of the document too. Only a change of the text restarts the pause:
// a pane coloured again more often than the pause would never be checked.
void LuaLiveCheck::restartPauseIfEdited()
{
    const QString text = m_document->toPlainText();
    if (text == m_editedText)
        return;
    m_editedText = text;
    m_pause.start();
}

void LuaLiveCheck::setNbiot(bool isNBIoT)
{
    if (m_isNBIoT == isNBIoT)
        return;
    m_isNBIoT = isNBIoT;
    checkNow();
}

void LuaLiveCheck::checkNow()
{
    // Makes check skip its comparison with the last text.
    m_checkedOnce = false;
    check();
}

void LuaLiveCheck::check()
{
    // Drops a pending timeout, which a direct call has made needless.
    m_pause.stop();
    const QString text = m_document->toPlainText();
    // Re-highlighting a line reports a change of the document too.
    if (m_checkedOnce && text == m_checkedText)
        return;
    m_checkedOnce = true;
    m_checkedText = text;
    const QList<LuaFinding> findings = luaFindings(text, m_isNBIoT);
    int line = 0;
    for (const LuaFinding &finding : findings) {
        if (finding.line > 0) {
            line = finding.line;
            break;
        }
    }
    mark(line);
    emit checked(findings);
}

// An error at the end of the text is reported on the line after the last
// one with text, which has nothing to underline: the mark goes up to the
// nearest line with text.
void LuaLiveCheck::mark(int line)
{
    QTextBlock block = line > 0 ? m_document->findBlockByNumber(line - 1) : QTextBlock();
    // A line beyond the end falls back to the last block, from where the loop below climbs over
    // blank lines; in a wholly blank text it stops at the first.
    if (line > 0 && !block.isValid())
        block = m_document->lastBlock();
    while (block.isValid() && block.text().trimmed().isEmpty() && block.previous().isValid())
        block = block.previous();
    const int marked = block.isValid() ? block.blockNumber() + 1 : 0;

    const int previous = m_document->property(LuaHighlighter::MARKED_LINE_PROPERTY).toInt();
    if (previous == marked)
        return;
    // Set before the highlighting, because the highlighters read the property while they redo a
    // line.
    m_document->setProperty(LuaHighlighter::MARKED_LINE_PROPERTY, marked);
    for (LuaHighlighter *highlighter :
         m_document->findChildren<LuaHighlighter *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The old line has to lose its underline and the new one gain it; 0 stands for no line and
        // is skipped.
        for (const int changed : {previous, marked}) {
            const QTextBlock toRedo = m_document->findBlockByNumber(changed - 1);
            if (changed > 0 && toRedo.isValid())
                highlighter->rehighlightBlock(toRedo);
        }
    }
}

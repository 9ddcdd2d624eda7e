/*
 * Draws line numbers beside the script. The numbers live in a child widget placed over the space
 * that the viewport margin leaves free, but the editor paints them itself, since the block
 * geometry they need is protected in QPlainTextEdit. A changed block count sets the width, update
 * requests scroll or repaint the numbers, and resizeEvent places the widget.
 */
#include "LuaCodeEditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace {

// The margin itself: it only asks the editor to paint it.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(LuaCodeEditor *editor)
        : QWidget(editor)
        , m_editor(editor)
    {
        setObjectName(QStringLiteral("luaLineNumbers"));
    }
    QSize sizeHint() const override { return {m_editor->lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintLineNumbers(event); }

private:
    LuaCodeEditor *m_editor;
};

constexpr int PADDING = 4;

} // namespace

LuaCodeEditor::LuaCodeEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumbers(new LineNumberArea(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &LuaCodeEditor::updateMargin);
    connect(this, &QPlainTextEdit::updateRequest, this, &LuaCodeEditor::followScroll);
    updateMargin();
}

// Room for at least two digits keeps the text from shifting at the tenth line: 7 lines give 8
// pixels plus two digit widths, 1000 lines give 8 plus four.
int LuaCodeEditor::lineNumberAreaWidth() const
{
    const int digits = QString::number(std::max(1, blockCount())).size();
    return 2 * PADDING + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(2, digits);
}

void LuaCodeEditor::updateMargin() { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); }

void LuaCodeEditor::followScroll(const QRect &rect, int dy)
{
    // On a scroll the numbers already drawn are moved by dy; otherwise just the rows that changed
    // are repainted.
    if (dy)
        m_lineNumbers->scroll(0, dy);
    else
        m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    // The width also depends on the font, which blockCountChanged does not report, so a repaint of
    // the whole viewport recomputes it.
    if (rect.contains(viewport()->rect()))
        updateMargin();
}

void LuaCodeEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect contents = contentsRect();
    m_lineNumbers->setGeometry(QRect(contents.left(), contents.top(), lineNumberAreaWidth(), contents.height()));
}

// Paints on the margin widget, so it may be called only from that widget's paintEvent.
void LuaCodeEditor::paintLineNumbers(QPaintEvent *event)
{
    QPainter painter(m_lineNumbers);
    painter.fillRect(event->rect(), QColor(235, 235, 235));
    painter.setPen(QColor(120, 120, 120));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // contentOffset turns document coordinates into viewport ones, which match the margin's
    // because the viewport has no top margin.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top()) {
            // The box is one text line high, so a wrapped line gets its number on its first row
            // only. Block numbers count from 0.
            painter.drawText(0, top, m_lineNumbers->width() - PADDING, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
    }
}

#pragma once

#include <QPlainTextEdit>

// The Lua script's editor: a plain-text editor with the line numbers in a
// margin on its left, so that a line named by the check or the compiler is
// found at a glance.
class LuaCodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LuaCodeEditor(QWidget *parent = nullptr);

    // The margin's width: room for the highest line number.
    int lineNumberAreaWidth() const;
    void paintLineNumbers(QPaintEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMargin();
    void followScroll(const QRect &rect, int dy);

    QWidget *m_lineNumbers;
};

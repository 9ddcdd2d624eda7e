#pragma once

#include "RunLogTail.h"

#include <QMainWindow>
#include <QTimer>

#include <deque>
#include <memory>

class ConfigGuiApp;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThread;

// The window that shows the run log while the tool runs. A top-level window
// of its own; closing it only hides it and gives the main window's log button
// back.
//
// It holds a window onto the file, never the whole file: opening shows the
// newest lines, read from the end of the file on a worker; scrolling to the
// top reads the lines before them; lines written while it is shown are added
// in batches, at most once a frame, and the oldest ones leave the view while
// it follows the end.
class Logger : public QMainWindow {
    Q_OBJECT
public:
    explicit Logger(ConfigGuiApp *form);
    ~Logger() override;

    // Lines the view holds while it follows the end; opening reads as many.
    static constexpr int VIEW_LINES = 10000;
    // Lines read at a time when the view is scrolled to its top.
    static constexpr int OLDER_LINES = 5000;
    // The most it ever holds, however far the user scrolls back.
    static constexpr int HELD_LINES = 100000;
    // Bytes one read of the file looks at, at most.
    static constexpr qint64 READ_BYTES = 8 * 1024 * 1024;

    // Shows the window, on the screen of `near`, with the newest lines.
    void open(QWidget *near);
    // A message just written to the run log (or elsewhere, `fileOffset` -1).
    void appendMessage(const QString &message, qint64 fileOffset);
    // A read of the file is under way.
    bool isReading() const;

    QPlainTextEdit *teLogger;
    QPushButton *pbLoggerPause;
    QCheckBox *cbLoggerHidePings;
    QLineEdit *leLoggerSearch;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Read { Tail, Older };

    void retranslateUi();
    void fitOnScreen(QWidget *near);
    void reloadTail();
    void startRead(Read kind);
    void chunkRead(Read kind, int generation, const runlogtail::Chunk &chunk);
    void showTail(const runlogtail::Chunk &chunk);
    void showOlder(const runlogtail::Chunk &chunk);
    void appendPending();
    void appendLines(const QVector<runlogtail::Line> &lines);
    void dropOldest(int count);
    void scrolled(int value);
    void findNext();

    ConfigGuiApp *m_form;
    std::unique_ptr<QThread> m_reader;
    bool m_reading = false;  // from the start of a read until its lines are handled
    bool m_tailQueued = false;
    int m_generation = 0;

    QString m_fileName;
    qint64 m_liveFrom = 0;   // relayed messages that start before this are in the tail read
    qint64 m_olderEnd = 0;   // the lines before the view end here; 0 when the view starts at the file's start
    bool m_tailShown = false;
    bool m_missedLines = false;
    std::deque<qint64> m_offsets;  // where each line of the view starts in the file, -1 if not from it
    QVector<runlogtail::Line> m_pending;
    runlogtail::PingFilter m_liveFilter{false};
    QTimer m_appendTimer;
};

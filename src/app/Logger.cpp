/*
 * Shows the newest lines of the run log in a read-only view and follows the log while the window
 * is visible. reloadTail() takes the log's size as a border: a worker thread reads the lines
 * before it, and appendMessage() collects those from it on. chunkRead() takes the worker's result
 * on the GUI thread and fills the view, at the end or, after a scroll to the top, at the
 * beginning. m_offsets keeps one file offset for each line in the view, so text and offsets must
 * change together. m_generation marks results that come too late for the view they were read for.
 */
#include "Logger.h"

#include "base/RunLog.h"
#include "ui/ConfigGuiApp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int WIDTH = 960;
constexpr int MIN_HEIGHT = 480;
constexpr int MAX_HEIGHT = 3 * MIN_HEIGHT;
// New lines are added at most once a frame.
constexpr int APPEND_INTERVAL_MS = 16;

// No line break follows the last line, so two lines make two text blocks, not three; callers that
// join this to existing text add the break themselves.
QString joined(const QVector<runlogtail::Line> &lines)
{
    QString text;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += lines.at(i).text;
    }
    return text;
}

// A view too short to scroll has value and maximum both 0 and counts as at the bottom, so it
// follows new lines.
bool atBottom(const QScrollBar *bar) { return bar->value() >= bar->maximum(); }
} // namespace

Logger::Logger(ConfigGuiApp *form)
    : m_form(form)
{
    setObjectName(QStringLiteral("Logger"));
    setWindowTitle(QStringLiteral("Logger"));
    resize(WIDTH, MIN_HEIGHT);
    setMinimumSize(WIDTH, MIN_HEIGHT);
    // Both limits have the same width, so the user can change only the height, up to 1440.
    setMaximumSize(WIDTH, MAX_HEIGHT);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    pbLoggerPause = new QPushButton(central);
    pbLoggerPause->setObjectName(QStringLiteral("pbLoggerPause"));
    pbLoggerPause->setCheckable(true);
    cbLoggerHidePings = new QCheckBox(central);
    cbLoggerHidePings->setObjectName(QStringLiteral("cbLoggerHidePings"));
    leLoggerSearch = new QLineEdit(central);
    leLoggerSearch->setObjectName(QStringLiteral("leLoggerSearch"));
    leLoggerSearch->setClearButtonEnabled(true);
    bar->addWidget(pbLoggerPause);
    bar->addWidget(cbLoggerHidePings);
    bar->addStretch();
    bar->addWidget(leLoggerSearch, 1);
    layout->addLayout(bar);

    teLogger = new QPlainTextEdit(central);
    teLogger->setObjectName(QStringLiteral("teLogger"));
    teLogger->setReadOnly(true);
    // Otherwise the document would keep undo steps for the text that is added and dropped.
    teLogger->setUndoRedoEnabled(false);
    teLogger->setAutoFillBackground(false);
    // Long logs grow while the user drags: scroll only where the slider is let go.
    teLogger->verticalScrollBar()->setTracking(false);
    layout->addWidget(teLogger);
    setCentralWidget(central);
    retranslateUi();

    m_appendTimer.setSingleShot(true);
    m_appendTimer.setInterval(APPEND_INTERVAL_MS);
    connect(&m_appendTimer, &QTimer::timeout, this, &Logger::appendPending);
    connect(teLogger->verticalScrollBar(), &QScrollBar::valueChanged, this, &Logger::scrolled);
    // The view needs a new read only if lines came during the pause; otherwise it is still
    // complete.
    connect(pbLoggerPause, &QPushButton::toggled, this, [this](bool paused) {
        if (!paused && m_missedLines)
            reloadTail();
    });
    // Hidden lines are not kept anywhere, so the other setting has to read the file again.
    connect(cbLoggerHidePings, &QCheckBox::toggled, this, [this] { reloadTail(); });
    connect(leLoggerSearch, &QLineEdit::returnPressed, this, &Logger::findNext);
    connect(leLoggerSearch, &QLineEdit::textChanged, this, [this] { leLoggerSearch->setStyleSheet(QString()); });
}

// The worker uses this object to deliver its chunk, and a QThread must not be destroyed while it
// runs.
Logger::~Logger()
{
    if (m_reader)
        m_reader->wait();
}

void Logger::retranslateUi()
{
    pbLoggerPause->setText(QCoreApplication::translate("MainWindow", "Pause"));
    pbLoggerPause->setToolTip(QCoreApplication::translate("MainWindow", "Stop adding new lines to the view"));
    cbLoggerHidePings->setText(QCoreApplication::translate("MainWindow", "Hide pings"));
    leLoggerSearch->setPlaceholderText(QCoreApplication::translate("MainWindow", "Search (Enter: next match)"));
}

void Logger::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

// The window must be visible before the read, since chunkRead() and appendMessage() discard what
// comes for a hidden one.
void Logger::open(QWidget *near)
{
    fitOnScreen(near);
    show();
    reloadTail();
}

// The window keeps its size where the screen has room for it and shrinks to
// the screen otherwise; it opens over the main window, wholly on that screen.
void Logger::fitOnScreen(QWidget *near)
{
    QScreen *screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window manager adds is known once the window was shown;
    // before that, room is left for a title bar.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame = outer != inner ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                                     outer.right() - inner.right(), outer.bottom() - inner.bottom())
                                          : QMargins(0, 32, 0, 0);
    const QRect room = available.marginsRemoved(frame);
    // The minimum has to shrink first, or it would hold the resize back: in a room of 800 by 568
    // it becomes 800 by 480.
    setMinimumSize(std::min(WIDTH, room.width()), std::min(MIN_HEIGHT, room.height()));
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
    const QPoint centre = near ? near->frameGeometry().center() : room.center();
    // QRect's right() is one less than left plus width, hence the 1. In a room from 0 to 1919, a
    // 960 wide window centred on 1800 would start at 1320 and is moved back to 960. The resize
    // above keeps the upper bound from falling below the lower one.
    const int x = std::clamp(centre.x() - width() / 2, room.left(), room.right() + 1 - width());
    const int y = std::clamp(centre.y() - height() / 2, room.top(), room.bottom() + 1 - height());
    setGeometry(x, y, width(), height());
}

// Stays true until chunkRead() has run on the GUI thread, which is later than the end of the
// worker's reading.
bool Logger::isReading() const { return m_reading; }

void Logger::closeEvent(QCloseEvent *event)
{
    ++m_generation;  // a read under way is for a view that is gone
    m_pending.clear();
    m_appendTimer.stop();
    m_form->pbLogWindow->setEnabled(true);
    event->accept();
}

// The newest lines anew: on opening, after a pause that missed lines, when
// the filter changes, or when lines came faster than the view took them.
void Logger::reloadTail()
{
    runlog::Extent extent;
    QString error;
    // Holds live lines back in m_pending until the tail they belong after is in the view.
    m_tailShown = false;
    m_missedLines = false;
    m_pending.clear();
    m_liveFilter = runlogtail::PingFilter(cbLoggerHidePings->isChecked());
    if (!runlog::extent(&extent, &error)) {
        ++m_generation;
        teLogger->clear();
        m_offsets.clear();
        // With 0, scrolled() asks for no older lines.
        m_olderEnd = 0;
        print(QStringLiteral("Could not load log file contents: ") + error);
        return;
    }
    m_fileName = extent.fileName;
    // The border between file and live lines: at a size of 5000, a message at offset 4990 is left
    // to the read and one at 5000 is appended.
    m_liveFrom = extent.size;
    m_olderEnd = extent.size;
    startRead(Read::Tail);
}

// Only one read runs at a time. The request is filled in here because the worker may not touch the
// check box or members the GUI thread changes.
void Logger::startRead(Read kind)
{
    if (isReading()) {
        // A tail asked for meanwhile replaces what is being read; an older
        // load waits for the next scroll to the top.
        if (kind == Read::Tail) {
            m_tailQueued = true;
            ++m_generation;
        }
        return;
    }
    if (m_reader)
        m_reader->wait();
    runlogtail::Request request;
    request.fileName = m_fileName;
    request.end = m_olderEnd;
    request.maxLines = kind == Read::Tail ? VIEW_LINES : OLDER_LINES;
    request.maxBytes = READ_BYTES;
    request.hidePings = cbLoggerHidePings->isChecked();
    // A new tail outdates every earlier read, while an older load belongs to the view as it is and
    // is dropped if that is replaced meanwhile.
    const int generation = kind == Read::Tail ? ++m_generation : m_generation;
    // The worker only reads the file; the view is filled here, on the GUI thread.
    m_reader.reset(QThread::create([this, request, kind, generation] {
        const runlogtail::Chunk chunk = runlogtail::readBefore(request);
        QMetaObject::invokeMethod(
            this, [this, kind, generation, chunk] { chunkRead(kind, generation, chunk); }, Qt::QueuedConnection);
    }));
    m_reading = true;
    m_reader->start();
}

void Logger::chunkRead(Read kind, int generation, const runlogtail::Chunk &chunk)
{
    m_reader->wait();  // it has delivered and is ending
    m_reading = false;
    // The finished chunk is dropped whatever it holds. The reloadTail() that queued the tail has
    // already set the file name and end for the new read; a hidden window needs none, as open()
    // reads anew.
    if (m_tailQueued) {
        m_tailQueued = false;
        if (isVisible())
            startRead(Read::Tail);
        return;
    }
    if (generation != m_generation || !isVisible())
        return;
    if (!chunk.error.isEmpty()) {
        print(QStringLiteral("Could not load log file contents: ") + chunk.error);
        m_olderEnd = 0;
        // Even without a tail the live lines can be shown, so those held back are let through.
        if (kind == Read::Tail) {
            m_tailShown = true;
            appendPending();
        }
        return;
    }
    if (kind == Read::Tail)
        showTail(chunk);
    else
        showOlder(chunk);
}

void Logger::showTail(const runlogtail::Chunk &chunk)
{
    // m_tailShown is still false here, so the scroll bar's moves while the text is replaced do not
    // make scrolled() load older lines.
    teLogger->setPlainText(joined(chunk.lines));
    m_offsets.clear();
    for (const runlogtail::Line &line : chunk.lines)
        m_offsets.push_back(line.offset);
    m_olderEnd = chunk.start;
    m_tailShown = true;
    // Comes after the offsets and the flag: it returns at once without the flag, and its lines go
    // behind the tail's.
    appendPending();
    teLogger->moveCursor(QTextCursor::End);
    teLogger->verticalScrollBar()->setValue(teLogger->verticalScrollBar()->maximum());
}

void Logger::showOlder(const runlogtail::Chunk &chunk)
{
    // No progress would ask for the same lines again and again.
    m_olderEnd = chunk.start < m_olderEnd ? chunk.start : 0;
    // The end has moved all the same, so the next scroll to the top continues further up in the
    // file.
    if (chunk.lines.isEmpty())
        return;
    // The bar counts lines, not pixels: at value 0, with 300 blocks before and 500 after, it is
    // set to 200.
    QScrollBar *bar = teLogger->verticalScrollBar();
    const int linesBefore = teLogger->document()->blockCount();
    const int value = bar->value();
    QTextCursor cursor(teLogger->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(m_offsets.empty() ? joined(chunk.lines) : joined(chunk.lines) + QLatin1Char('\n'));
    // Backwards, since each goes to the front: offsets 10 and 20 put before 30 are pushed as 20,
    // then 10.
    for (auto line = chunk.lines.crbegin(); line != chunk.lines.crend(); ++line)
        m_offsets.push_front(line->offset);
    // Where the user was reading stays in view.
    bar->setValue(value + teLogger->document()->blockCount() - linesBefore);
}

void Logger::appendMessage(const QString &message, qint64 fileOffset)
{
    if (!isVisible())
        return;
    if (pbLoggerPause->isChecked()) {
        // The lines themselves are not kept; ending the pause reads them from the file.
        m_missedLines = true;
        return;
    }
    // Already in the tail that is being or was read.
    if (fileOffset >= 0 && fileOffset < m_liveFrom)
        return;
    m_pending += runlogtail::messageLines(message, fileOffset);
    if (m_pending.size() > VIEW_LINES) {
        // More than the view holds came within one frame: read the newest anew.
        reloadTail();
        return;
    }
    // An active timer is left alone, as a restart with each message would put the update off for
    // as long as messages keep coming. Before the tail is shown no timer is needed: showTail()
    // adds what waits.
    if (m_tailShown && !m_appendTimer.isActive())
        m_appendTimer.start();
}

void Logger::appendPending()
{
    if (!m_tailShown)
        return;
    QVector<runlogtail::Line> shown;
    // The same filter serves all batches until the next reload, so whatever it keeps between lines
    // outlasts a frame.
    for (const runlogtail::Line &line : qAsConst(m_pending))
        m_liveFilter.feed({runlogtail::shownText(line.text), line.offset}, &shown);
    m_pending.clear();
    if (!shown.isEmpty())
        appendLines(shown);
}

void Logger::appendLines(const QVector<runlogtail::Line> &lines)
{
    QScrollBar *bar = teLogger->verticalScrollBar();
    // Asked before the insertion, which raises the maximum and would make a following view look
    // scrolled up.
    const bool following = atBottom(bar);
    QTextCursor cursor(teLogger->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_offsets.empty() ? joined(lines) : QLatin1Char('\n') + joined(lines));
    for (const runlogtail::Line &line : lines)
        m_offsets.push_back(line.offset);
    const int held = static_cast<int>(m_offsets.size());
    // A following view is cut to VIEW_LINES; one scrolled up may grow to HELD_LINES, so that the
    // text being read is not removed early.
    if (following && held > VIEW_LINES)
        dropOldest(held - VIEW_LINES);
    else if (held > HELD_LINES)
        dropOldest(held - HELD_LINES);
    if (following)
        bar->setValue(bar->maximum());
}

// The selection runs to the start of the block after the dropped ones and so takes their line
// breaks too. That block must exist: count has to be less than the lines held.
void Logger::dropOldest(int count)
{
    QTextCursor cursor(teLogger->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
    cursor.removeSelectedText();
    m_offsets.erase(m_offsets.begin(), m_offsets.begin() + count);
    // Older loads now end at the first remaining line that has a place in the file, so dropped
    // lines can be read again. With offsets -1 and 400 left, that is 400.
    const auto first = std::find_if(m_offsets.begin(), m_offsets.end(), [](qint64 offset) { return offset >= 0; });
    if (first != m_offsets.end())
        m_olderEnd = *first;
}

void Logger::scrolled(int value)
{
    // The last condition leaves room for a whole older load; beyond HELD_LINES the next append
    // would drop lines from the top again.
    QScrollBar *bar = teLogger->verticalScrollBar();
    if (value != bar->minimum() || bar->maximum() == bar->minimum() || !m_tailShown || m_olderEnd <= 0
        || static_cast<int>(m_offsets.size()) + OLDER_LINES > HELD_LINES)
        return;
    startRead(Read::Older);
}

// From the cursor on, then once more from the top; a search that finds
// nothing marks the field.
void Logger::findNext()
{
    const QString text = leLoggerSearch->text();
    if (text.isEmpty())
        return;
    // Searches only the lines in the view, not the whole file. A match becomes the selection, from
    // which the next search goes on.
    bool found = teLogger->find(text);
    if (!found) {
        // This scrolls to the top and may start an older load, whose lines arrive too late for
        // this search.
        teLogger->moveCursor(QTextCursor::Start);
        found = teLogger->find(text);
    }
    leLoggerSearch->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background: #f8d0d0; }"));
}

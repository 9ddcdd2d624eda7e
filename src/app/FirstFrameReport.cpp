#include "FirstFrameReport.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

bool FirstFrameReport::requested() { return qEnvironmentVariable("MOVRANT_REPORT_FIRST_FRAME") == "1"; }

FirstFrameReport::FirstFrameReport(QWidget &window)
    : m_window(window)
{
    m_window.installEventFilter(this);
}

// The window's paint comes first in a frame; the frame is flushed to the
// screen before the event loop runs the next posted call.
bool FirstFrameReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            const double cpuMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
            std::printf("%s, %.3f ms CPU\n", LINE, cpuMs);
            std::fflush(stdout);
            m_window.close();
        });
    }
    return QObject::eventFilter(watched, event);
}

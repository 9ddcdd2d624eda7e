/*
 * Builds the log window around a read-only text box and keeps the two the same size. No layout
 * manages the box, so the constructor and each resize event size it by hand. Closing the window
 * writes to the main form's log button, so the form must still exist then.
 */
#include "Logger.h"

#include "ui/ConfigGuiApp.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextEdit>

namespace {
constexpr int WIDTH = 960;
constexpr int MIN_HEIGHT = 480;
constexpr int MAX_HEIGHT = 3 * MIN_HEIGHT;
} // namespace

Logger::Logger(ConfigGuiApp *form)
    : m_form(form)
{
    setObjectName(QStringLiteral("Logger"));
    setWindowTitle(QStringLiteral("Logger"));
    resize(WIDTH, MIN_HEIGHT);
    // Minimum and maximum share WIDTH, so the user can change the height alone, from 480 to 1440.
    setMinimumSize(WIDTH, MIN_HEIGHT);
    setMaximumSize(WIDTH, MAX_HEIGHT);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    teLogger = new QTextEdit(central);
    teLogger->setObjectName(QStringLiteral("teLogger"));
    teLogger->setReadOnly(true);
    teLogger->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    teLogger->setAutoFillBackground(false);
    teLogger->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Long logs grow while the user drags: scroll only where the slider is let go.
    teLogger->verticalScrollBar()->setTracking(false);
    teLogger->resize(size());
    setCentralWidget(central);
}

void Logger::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    teLogger->resize(event->size());
}

void Logger::closeEvent(QCloseEvent *event)
{
    m_form->pbLogWindow->setEnabled(true);
    event->accept();
}

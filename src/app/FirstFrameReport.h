#pragma once

#include <QObject>

class QWidget;

// A hook for timing start-up from outside the process: with
// MOVRANT_REPORT_FIRST_FRAME=1 in the environment, the window writes a line
// on standard output once its first frame is drawn, then closes. The line is
// LINE followed by ", " and the processor time the process had used by then
// in milliseconds ("first frame drawn, 61.250 ms CPU"). The start-up
// benchmark uses the same report in its form-only program, so that both are
// timed up to the same moment.
class FirstFrameReport : public QObject {
public:
    static constexpr const char *LINE = "first frame drawn";

    static bool requested();
    explicit FirstFrameReport(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    bool m_painted = false;
};

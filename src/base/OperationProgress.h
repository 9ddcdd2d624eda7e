#pragma once

#include "base/UiText.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// One bar from 0 to 100 for an operation made of steps (connect, load,
// write, restart, read back...), each of which reports its own 0 to 100 as
// its worker runs. The front ends feed it what the workers report and show
// what it gives: the bar never goes back, the text names the step, and once
// the operation has run for five seconds the time left is estimated from the
// progress made so far. Times come from the clock seam (wallclock).
class OperationProgress {
public:
    struct Step {
        QString key;
        // The step's share of the bar, relative to the others'.
        int weight = 1;
        // A worker status text (its source) that begins this step when it
        // comes in the step before, for a worker that runs two steps (a
        // write, then the restart); empty when the step is only entered by name.
        QString startsOnStatus;
    };

    // Starts an operation of these steps now, in the first step.
    void begin(const QList<Step> &steps);
    bool running() const { return m_running; }
    // Enters the step of that key; a step already passed or unknown changes nothing.
    void enter(const QString &key);
    // The running step's own progress (its worker's). Values outside 0 to 100
    // are clipped; within a step the bar never goes back either.
    void stepProgress(int percent);
    // A worker's status: the step's text from now on; it may begin a later step.
    void stepStatus(const UiText &text);
    // The operation is over: 100 when it was completed, the bar kept where it
    // was otherwise. Its time is kept for the closing line.
    void end(bool completed);

    // 0 to 99 while running, 100 once completed.
    int percent() const;
    QString stepKey() const;
    UiText stepText() const { return m_status; }
    qint64 elapsedMs() const;
    // Time left, once the operation has run for SHOW_TIME_LEFT_AFTER_MS and
    // made progress; none otherwise.
    std::optional<qint64> remainingMs() const;

    static constexpr qint64 SHOW_TIME_LEFT_AFTER_MS = 5000;

private:
    int weightBefore(int index) const;
    int totalWeight() const;

    QList<Step> m_steps;
    int m_step = 0;
    int m_stepPercent = 0;
    int m_shown = 0;  // the highest percentage given so far
    UiText m_status;
    qint64 m_startUs = 0;
    qint64 m_endUs = -1;
    bool m_running = false;
    bool m_completed = false;
};

// "24.9 s", "2 min 05 s": an operation's duration as its closing line and
// the time left show it, in the locale's digits.
QString durationText(qint64 ms, const QLocale &locale = QLocale::c());
// "about 12 s left" for the bar (the window translates it).
UiText timeLeftText(qint64 ms, const QLocale &locale = QLocale::c());
// "249,856": counts in closing lines.
QString countText(qint64 count, const QLocale &locale = QLocale::c());

#include "base/OperationProgress.h"

#include "base/Clock.h"

#include <QtGlobal>

void OperationProgress::begin(const QList<Step> &steps)
{
    m_steps = steps;
    m_step = 0;
    m_stepPercent = 0;
    m_shown = 0;
    m_status = UiText();
    m_startUs = wallclock::nowMicroseconds();
    m_endUs = -1;
    m_running = true;
    m_completed = false;
}

void OperationProgress::enter(const QString &key)
{
    if (!m_running)
        return;
    for (int i = m_step + 1; i < m_steps.size(); ++i) {
        if (m_steps.at(i).key == key) {
            m_step = i;
            m_stepPercent = 0;
            return;
        }
    }
}

void OperationProgress::stepProgress(int percent)
{
    // A negative value hides a bar in the window: no progress of a step.
    if (!m_running || percent < 0)
        return;
    m_stepPercent = qMax(m_stepPercent, qMin(percent, 100));
    m_shown = this->percent();
}

void OperationProgress::stepStatus(const UiText &text)
{
    if (!m_running)
        return;
    // Only the next step: the same status may begin a later one too (the
    // load of a read-back), which comes after steps of its own.
    const int next = m_step + 1;
    if (next < m_steps.size() && !m_steps.at(next).startsOnStatus.isEmpty() &&
        m_steps.at(next).startsOnStatus == text.source())
        enter(m_steps.at(next).key);
    m_status = text;
}

void OperationProgress::end(bool completed)
{
    if (!m_running)
        return;
    m_shown = percent();
    m_running = false;
    m_completed = completed;
    m_endUs = wallclock::nowMicroseconds();
}

int OperationProgress::weightBefore(int index) const
{
    int sum = 0;
    for (int i = 0; i < index && i < m_steps.size(); ++i)
        sum += qMax(0, m_steps.at(i).weight);
    return sum;
}

int OperationProgress::totalWeight() const { return weightBefore(m_steps.size()); }

int OperationProgress::percent() const
{
    if (m_completed)
        return 100;
    if (!m_running)
        return m_shown;
    const int total = totalWeight();
    if (total <= 0)
        return m_shown;
    const qint64 done = qint64(weightBefore(m_step)) * 100 +
                        qint64(qMax(0, m_steps.at(m_step).weight)) * m_stepPercent;
    // 100 is the end's alone: the last step's worker reports it before the
    // front end has seen the outcome.
    return qMax(m_shown, int(qMin<qint64>(99, done / total)));
}

QString OperationProgress::stepKey() const { return m_step < m_steps.size() ? m_steps.at(m_step).key : QString(); }

qint64 OperationProgress::elapsedMs() const
{
    const qint64 endUs = m_endUs >= 0 ? m_endUs : wallclock::nowMicroseconds();
    return qMax<qint64>(0, (endUs - m_startUs) / 1000);
}

std::optional<qint64> OperationProgress::remainingMs() const
{
    const qint64 elapsed = elapsedMs();
    const int done = percent();
    if (!m_running || elapsed < SHOW_TIME_LEFT_AFTER_MS || done <= 0)
        return std::nullopt;
    return elapsed * (100 - done) / done;
}

QString durationText(qint64 ms, const QLocale &locale)
{
    // Tenths of a second below a minute; whole seconds beyond.
    if (ms < 60000)
        return locale.toString(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
    const qint64 seconds = (ms + 500) / 1000;
    return QStringLiteral("%1 min %2 s").arg(locale.toString(seconds / 60)).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

UiText timeLeftText(qint64 ms, const QLocale &locale)
{
    // Whole seconds: an estimate shown with tenths would flicker.
    const qint64 rounded = ((ms + 999) / 1000) * 1000;
    const QString duration = rounded < 60000 ? locale.toString(rounded / 1000) + QStringLiteral(" s") : durationText(rounded, locale);
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "about %1 left")).arg(duration);
}

QString countText(qint64 count, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (locale.language() == QLocale::C)
        grouped = QLocale(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(count);
}

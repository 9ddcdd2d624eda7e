#pragma once

#include <QString>

// Notices the banner that the converter's bootloader prints when it starts,
// in the text a console has received since it was started, also when the
// banner arrives split over several pieces. Text of an earlier run of the
// console (still shown in the pane) does not count, so a console resumed
// after a restart is not stopped again by the old banner.
class ConsoleResetCheck {
public:
    // Forgets everything received so far.
    void restart() { m_unsettled.clear(); }
    // True when the text received up to this piece completes a banner.
    bool bannerIn(const QString &piece);

private:
    QString m_unsettled;  // the start of a banner that the next piece may complete
};

#include "ConsoleResetCheck.h"

#include <QRegularExpression>

bool ConsoleResetCheck::bannerIn(const QString &piece)
{
    static const QRegularExpression banner(QStringLiteral(R"(BOOTLOADER\s*v\d.\d)"));
    m_unsettled += piece;
    const QRegularExpressionMatch match =
        banner.match(m_unsettled, 0, QRegularExpression::PartialPreferCompleteMatch);
    if (match.hasMatch()) {
        m_unsettled.clear();
        return true;
    }
    // Checking only what may still grow into a banner keeps each piece's check short.
    m_unsettled = match.hasPartialMatch() ? m_unsettled.mid(match.capturedStart()) : QString();
    return false;
}

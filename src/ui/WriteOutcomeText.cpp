#include "WriteOutcomeText.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString tr(const char *source) { return QCoreApplication::translate("MainWindow", source); }

QString partList(const QList<WritePart> &parts)
{
    QStringList names;
    for (const WritePart part : parts)
        names << tr(writePartName(part));
    return names.join(tr(", "));
}

} // namespace

WriteOutcomeText writeOutcomeText(const WriteOutcome &outcome, const QString &backupPath)
{
    WriteOutcomeText shown;
    shown.text = outcome.lineLost ? tr("The serial line was lost during Save To Device.")
                                  : tr("The converter stopped answering during Save To Device.");
    QStringList lines;
    lines << (outcome.written.isEmpty() ? tr("Nothing was written.")
                                        : tr("Written: %1.").arg(partList(outcome.written)));
    if (!outcome.notWritten.isEmpty()) {
        lines << tr("Not written: %1.").arg(partList(outcome.notWritten));
        lines << tr("The converter was not restarted.");
    } else if (!outcome.restarted) {
        lines << tr("Whether the converter restarted is not known.");
    }
    const QString backup = QDir::toNativeSeparators(backupPath);
    lines << (backup.isEmpty() ? tr("No backup was written.")
                               : tr("The backup of what it held before: %1").arg(backup));
    if (outcome.notWritten.isEmpty())
        lines << tr("Connect again and press Load From Device to see what the converter holds.");
    else if (!backup.isEmpty())
        lines << tr("To put it back as it was: connect again, Load From File on the backup, then Save To Device. "
                    "Or press Save To Device again to write all of it.");
    else
        lines << tr("Connect again and press Save To Device to write all of it.");
    shown.informativeText = lines.join(QLatin1Char('\n'));
    return shown;
}

/*
 * Builds a headline and a newline-joined explanation from four facts: whether the line was lost,
 * which parts were written, which were not, and whether a backup path exists. The choices are made
 * independently, except for the closing advice, which weighs missing parts and backup together.
 */
#include "WriteOutcomeText.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// QT_TRANSLATE_NOOP merely marks a literal for extraction; the lookup happens here at run time.
// The context must equal the one in the markers, or the text stays in its source language.
QString translated(const char *source) { return QCoreApplication::translate("MainWindow", source); }

QString partList(const QList<WritePart> &parts)
{
    QStringList names;
    for (const WritePart part : parts)
        names << translated(writePartName(part));
    return names.join(translated(QT_TRANSLATE_NOOP("MainWindow", ", ")));
}

} // namespace

WriteOutcomeText writeOutcomeText(const WriteOutcome &outcome, const QString &backupPath)
{
    WriteOutcomeText shown;
    shown.text = outcome.lineLost ? translated(QT_TRANSLATE_NOOP("MainWindow", "The serial line was lost during Save To Device."))
                                  : translated(QT_TRANSLATE_NOOP("MainWindow", "The converter stopped answering during Save To Device."));
    QStringList lines;
    lines << (outcome.written.isEmpty() ? translated(QT_TRANSLATE_NOOP("MainWindow", "Nothing was written."))
                                        : translated(QT_TRANSLATE_NOOP("MainWindow", "Written: %1.")).arg(partList(outcome.written)));
    // With nothing left unwritten, the contact ended after the last part, so the restart may or
    // may not have happened.
    if (!outcome.notWritten.isEmpty()) {
        lines << translated(QT_TRANSLATE_NOOP("MainWindow", "Not written: %1.")).arg(partList(outcome.notWritten));
        lines << translated(QT_TRANSLATE_NOOP("MainWindow", "The converter was not restarted."));
    } else {
        lines << translated(QT_TRANSLATE_NOOP("MainWindow", "Whether the converter restarted is not known."));
    }
    // An empty path stays empty through the conversion, so the tests below still mean "no backup".
    const QString backup = QDir::toNativeSeparators(backupPath);
    lines << (backup.isEmpty() ? translated(QT_TRANSLATE_NOOP("MainWindow", "No backup was written."))
                               : translated(QT_TRANSLATE_NOOP("MainWindow", "The backup of what it held before: %1")).arg(backup));
    // Restoring is offered when parts are missing and a backup exists; without one, saving again
    // is the remaining way.
    if (outcome.notWritten.isEmpty())
        lines << translated(QT_TRANSLATE_NOOP("MainWindow", "Connect again and press Load From Device to see what the converter holds."));
    else if (!backup.isEmpty())
        lines << translated(QT_TRANSLATE_NOOP("MainWindow", "To put it back as it was: connect again, Load From File on the backup, then Save To Device. "
                    "Or press Save To Device again to write all of it."));
    else
        lines << translated(QT_TRANSLATE_NOOP("MainWindow", "Connect again and press Save To Device to write all of it."));
    shown.informativeText = lines.join(QLatin1Char('\n'));
    return shown;
}

/*
 * Validates, reads and stores the key under one settings entry. Reading checks the stored text
 * again, so a damaged entry falls back to the default instead of reaching a command.
 */
#include "ApplicationKey.h"

#include "base/RunLog.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString SETTING = QStringLiteral("loraQuery/applicationKey");

} // namespace

bool isApplicationKey(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return key.match(text).hasMatch();
}

QString applicationKey(const QSettings &settings)
{
    const QString stored = settings.value(SETTING).toString();
    return isApplicationKey(stored) ? stored : DEFAULT_APPLICATION_KEY;
}

std::optional<UiText> storeApplicationKey(QSettings &settings, const QString &key)
{
    // Trimmed before the check, so blanks around 32 valid digits do not get the key refused.
    const QString normalized = key.trimmed().toUpper();
    if (!isApplicationKey(normalized))
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The application key must be 32 hexadecimal digits."));
    const QVariant previous = settings.value(SETTING);
    settings.setValue(SETTING, normalized);
    // status() can tell of a failed write only once sync() has tried to write.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        print("Application key not stored: the settings cannot be written");
        // Puts the old value back, so that this settings object does not go on giving a key that
        // was not stored.
        settings.setValue(SETTING, previous);
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The application key could not be stored."));
    }
    // The key is a secret: keep the settings file to its owner where it is a file.
    if (QFile::exists(settings.fileName()))
        QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    print("Application key changed");
    return std::nullopt;
}

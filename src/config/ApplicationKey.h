#pragma once

#include "base/UiText.h"

#include <QSettings>
#include <QString>

#include <optional>

// The application key of the "lora-query" add command: the tool's one stored
// setting. It is a secret: never written to the run log.

inline const QString DEFAULT_APPLICATION_KEY = QStringLiteral("A7C3E91B5D2F4086B1D7F3A95C0E8264");

// 32 hexadecimal digits, either case.
bool isApplicationKey(const QString &text);

// The stored key, or the default when none (or no valid one) is stored.
QString applicationKey(const QSettings &settings);

// Stores the key in upper case, blanks at either end dropped. Refuses
// anything but 32 hexadecimal digits with a message, keeping the old key.
std::optional<UiText> storeApplicationKey(QSettings &settings, const QString &key);

#include "ConfigCompare.h"

#include <QString>

namespace {

constexpr int MAX_VALUE_CHARS = 60;

QString valueText(const nlohmann::json *value)
{
    if (!value)
        return QStringLiteral("(missing)");
    QString text = QString::fromStdString(value->dump());
    if (text.size() > MAX_VALUE_CHARS)
        text = text.left(MAX_VALUE_CHARS) + QStringLiteral("...");
    return text;
}

const nlohmann::json *member(const nlohmann::json *parent, const std::string &key)
{
    if (!parent || !parent->is_object())
        return nullptr;
    const auto found = parent->find(key);
    return found == parent->end() ? nullptr : &*found;
}

void compare(const QString &path, const nlohmann::json *written, const nlohmann::json *readBack, QStringList &lines)
{
    const bool bothObjects = written && readBack && written->is_object() && readBack->is_object();
    if (!bothObjects) {
        if (!written || !readBack || *written != *readBack)
            lines << QStringLiteral("%1: written %2, read back %3").arg(path, valueText(written), valueText(readBack));
        return;
    }
    nlohmann::json keys = nlohmann::json::object();
    for (const auto &item : written->items())
        keys[item.key()] = true;
    for (const auto &item : readBack->items())
        keys[item.key()] = true;
    for (const auto &item : keys.items()) {
        const QString childPath = (path.isEmpty() ? QString() : path + QLatin1Char('/')) + QString::fromStdString(item.key());
        compare(childPath, member(written, item.key()), member(readBack, item.key()), lines);
    }
}

} // namespace

QStringList differingFields(const nlohmann::json &written, const nlohmann::json &readBack)
{
    QStringList lines;
    compare(QString(), &written, &readBack, lines);
    return lines;
}

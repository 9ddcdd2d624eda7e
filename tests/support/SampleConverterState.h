#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

// The simulator's sample M-Bus converter, read from the sample file that
// the package installs and tools/run-tool.sh starts, so that the tests hold
// the converter a technician is shown.
namespace sampleconverter {

inline const QJsonObject &sampleFile()
{
    static const QJsonObject state = [] {
        QFile file(QStringLiteral(SIM_SAMPLES_DIR "/mbus-sample.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the sample converter %s", qPrintable(file.fileName()));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (!document.isObject())
            qFatal("%s: %s", qPrintable(file.fileName()), qPrintable(error.errorString()));
        return document.object();
    }();
    return state;
}

inline const QString IDENTITY = sampleFile().value(QStringLiteral("identity")).toString();

// What the sample converter stores; the mode and the radio are the test's options.
inline QJsonObject mbusState()
{
    return QJsonObject{{"identity", IDENTITY}, {"blocks", sampleFile().value(QStringLiteral("blocks"))}};
}

} // namespace sampleconverter

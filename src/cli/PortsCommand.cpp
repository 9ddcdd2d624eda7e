/*
 * Lists the serial ports with what is known of their adapters, as one tab-separated result line
 * per port or as one compact JSON array. A failed port query ends the command before any result is
 * told.
 */
#include "CliOptions.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Report.h"
#include "link/SerialPorts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

int runPorts(const CliRequest &request)
{
    QStringList ports;
    QString error;
    if (!serial_ports(&ports, &error))
        return report::failure(exitcode::FAILED, error);
    QJsonArray list;
    const QList<PortAdapter> adapters = adaptersOf(ports);
    // The two lists run in parallel: adapter k belongs to port k.
    for (int k = 0; k < ports.size(); ++k) {
        const QString &port = ports.at(k);
        const PortAdapter &adapter = adapters.at(k);
        if (request.json) {
            list.append(QJsonObject{{QStringLiteral("name"), port},
                                    {QStringLiteral("description"), adapter.description},
                                    {QStringLiteral("serial_number"), adapter.serialNumber}});
        } else {
            QStringList fields{port};
            // Empty fields are left out, so the second column is the serial number when there is
            // no description.
            if (!adapter.description.isEmpty())
                fields << adapter.description;
            if (!adapter.serialNumber.isEmpty())
                fields << adapter.serialNumber;
            report::result(fields.join(QLatin1Char('\t')));
        }
    }
    // Without ports this gives [], while the plain form prints nothing; both end with OK.
    if (request.json)
        report::result(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    return exitcode::OK;
}

/*
 * Tells network port names from local ones and takes them apart into protocol, host and port. The
 * first test is loose on purpose of routing: any name with "://" counts as a network name, so an
 * unknown scheme is refused by the parser with a helpful text instead of being tried as a local
 * device.
 */
#include "SerialLineAddress.h"

#include <QRegularExpression>

QString NetworkPortAddress::hostAndPort() const
{
    // The colons of an IPv6 address would run into the port: ::1 and 4000 give [::1]:4000.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shownHost + QLatin1Char(':') + QString::number(port);
}

bool isNetworkPortName(const QString &name) { return name.contains(QLatin1String("://")); }

std::optional<NetworkPortAddress> parseNetworkPortName(const QString &name, UiText *refusal)
{
    // Nothing but name and address characters, so that the name is safe in the
    // run log and anywhere else it is shown.
    static const QRegularExpression form(
        QStringLiteral(R"(^(rfc2217|tcp)://([A-Za-z0-9._-]+|\[[0-9A-Fa-f:.]+\]):([0-9]{1,5})/?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(name);
    // A name that does not match gives port 0, so one range check refuses it together with 0 and
    // 70000, which the five digits allow.
    const int port = match.hasMatch() ? match.captured(3).toInt() : 0;
    if (port < 1 || port > 65535) {
        *refusal = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Not a port name this tool knows; a port on "
                                                              "another machine is rfc2217://HOST:PORT or "
                                                              "tcp://HOST:PORT"));
        return std::nullopt;
    }
    NetworkPortAddress address;
    address.protocol = match.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0
                           ? NetworkPortAddress::Protocol::Raw
                           : NetworkPortAddress::Protocol::Rfc2217;
    address.host = match.captured(2);
    // "[::1]" has 5 characters; the 3 from index 1 are "::1".
    if (address.host.startsWith(QLatin1Char('[')))
        address.host = address.host.mid(1, address.host.size() - 2);
    address.port = static_cast<quint16>(port);
    return address;
}

#pragma once

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Real input on the test's X display: pointer clicks through xdotool, and
// the close request a window manager sends (WM_DELETE_WINDOW), from a client
// of its own as a window manager would.
namespace xinput {

// xdotool's standard output, trimmed; empty when it failed.
inline QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Moves the pointer to a widget's centre, presses the left button `clicks`
// times and moves the pointer off the window again, so that no tool tip
// opens and the next move is a move.
inline void click(const QWidget *widget, int clicks = 1)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    const QPoint away = widget->window()->frameGeometry().bottomRight() + QPoint(50, 50);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
             QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1"),
             QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
}

inline xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<quint16>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// What a window manager's close button sends to the window's client.
inline bool requestClose(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    // A round trip before hanging up: a server that sees the connection end
    // first may drop the request still unread in it.
    xcb_generic_error_t *error = nullptr;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error));
    const bool sent = error == nullptr;
    std::free(error);
    xcb_disconnect(connection);
    return sent;
}

} // namespace xinput

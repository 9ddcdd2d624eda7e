#include "PortChooser.h"

#include "base/ToolSettings.h"
#include "link/SerialLineRecent.h"
#include "link/SerialPorts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace {

// A port to offer first, for a converter that is not among the platform's
// candidates (the simulator's pseudo-terminal started by the run script).
const char *const PORT_ENVIRONMENT = "MOVRANT_PORT";

// Reading two folders is cheap; twice a second keeps a plugged adapter
// within a second of showing up.
constexpr int POLL_MS = 500;

QString describe(const PortAdapter &adapter)
{
    QStringList lines;
    if (!adapter.description.isEmpty())
        lines << adapter.description;
    if (!adapter.manufacturer.isEmpty())
        lines << QCoreApplication::translate("MainWindow", "Maker: %1").arg(adapter.manufacturer);
    if (!adapter.serialNumber.isEmpty())
        lines << QCoreApplication::translate("MainWindow", "Serial number: %1").arg(adapter.serialNumber);
    if (!adapter.linkTarget.isEmpty())
        lines << QCoreApplication::translate("MainWindow", "Leads to %1").arg(adapter.linkTarget);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

PortChooser::PortChooser(QComboBox &box)
    : m_box(box)
{
    m_poll.setInterval(POLL_MS);
    connect(&m_poll, &QTimer::timeout, this, &PortChooser::followFolders);
    connect(&m_box, qOverload<int>(&QComboBox::currentIndexChanged), this, &PortChooser::showChoiceDescription);
}

void PortChooser::fill()
{
    m_box.clear();
    refresh();
    const QString preset = qEnvironmentVariable(PORT_ENVIRONMENT);
    if (!preset.isEmpty())
        m_box.setCurrentText(preset);
    setWatching(true);
}

void PortChooser::setWatching(bool watching)
{
    if (!watching) {
        m_poll.stop();
        return;
    }
    followFolders();
    m_poll.start();
}

void PortChooser::refresh()
{
    if (found(&m_found))
        rebuild(m_found);
}

bool PortChooser::found(QStringList *ports) const
{
    QString error;
    if (!serial_ports(ports, &error))
        return false;
    *ports << stableLinksIn(portFolders());
    return true;
}

void PortChooser::followFolders()
{
    // An open list is not pulled from under the user's pointer; the next turn catches up.
    if (m_box.view()->isVisible())
        return;
    QStringList ports;
    if (!found(&ports) || ports == m_found)
        return;
    m_found = ports;
    rebuild(ports);
}

void PortChooser::rebuild(const QStringList &found)
{
    QStringList ports = found;
    const QString preset = qEnvironmentVariable(PORT_ENVIRONMENT);
    if (!preset.isEmpty() && !ports.contains(preset))
        ports.prepend(preset);
    // Typed names that connected before come after the ports found.
    for (const QString &recent : recentports::remembered(toolSettings())) {
        if (!ports.contains(recent))
            ports << recent;
    }

    // The choice, typed or picked, stays, also when its port has gone.
    const QString choice = m_box.currentText();
    const int cursor = m_box.lineEdit() ? m_box.lineEdit()->cursorPosition() : 0;
    {
        const QSignalBlocker quiet(m_box);
        m_box.clear();
        const QList<PortAdapter> adapters = adaptersOf(ports);
        m_adapters.clear();
        for (int k = 0; k < ports.size(); ++k) {
            m_adapters.insert(ports.at(k), adapters.at(k));
            m_box.addItem(ports.at(k));
            m_box.setItemData(m_box.count() - 1, describe(adapters.at(k)), Qt::ToolTipRole);
        }
        const int index = m_box.findText(choice);
        if (choice.isEmpty() || index >= 0)
            m_box.setCurrentIndex(std::max(index, 0));
        else
            m_box.setEditText(choice);
    }
    if (m_box.lineEdit())
        m_box.lineEdit()->setCursorPosition(cursor);
    // The open list shows whole names: a stable name is longer than the box.
    QAbstractItemView *list = m_box.view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width());
    showChoiceDescription();
}

void PortChooser::retranslate()
{
    for (int k = 0; k < m_box.count(); ++k)
        m_box.setItemData(k, describe(m_adapters.value(m_box.itemText(k))), Qt::ToolTipRole);
    showChoiceDescription();
}

void PortChooser::showChoiceDescription()
{
    const int index = m_box.findText(m_box.currentText());
    m_box.setToolTip(index >= 0 ? m_box.itemData(index, Qt::ToolTipRole).toString() : QString());
}

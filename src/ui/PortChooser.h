#pragma once

#include "link/SerialPorts.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QComboBox;

// The port box's list: the ports found (with each adapter's description as
// the item's tool tip), the preset port and the ports that connected before.
// While watching it reads the port folders twice a second and follows a port
// that appears or vanishes, keeping the user's choice or typed name.
class PortChooser : public QObject {
    Q_OBJECT
public:
    explicit PortChooser(QComboBox &box);

    // Fills the list the first time; the preset port becomes the choice.
    void fill();
    // Whether the list follows the folders (not while a line is open).
    void setWatching(bool watching);
    // The descriptions in the language now installed, from the adapters
    // last looked at: looking again walks the platform's whole device tree.
    void retranslate();

private:
    void refresh();
    // The device nodes (or the platform default), then their stable names.
    bool found(QStringList *ports) const;
    void followFolders();
    void rebuild(const QStringList &found);
    void showChoiceDescription();

    QComboBox &m_box;
    QTimer m_poll;
    QStringList m_found;
    QHash<QString, PortAdapter> m_adapters;
};

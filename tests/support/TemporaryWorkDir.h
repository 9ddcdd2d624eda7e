#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary directory as the working directory for as long as this
// lives. The directory before is current again when it goes, before the
// temporary one is removed, however the test ended.
class TemporaryWorkDir {
public:
    TemporaryWorkDir() : m_previous(QDir::currentPath()), m_entered(m_dir.isValid() && QDir::setCurrent(m_dir.path())) {}
    ~TemporaryWorkDir() { QDir::setCurrent(m_previous); }
    TemporaryWorkDir(const TemporaryWorkDir &) = delete;
    TemporaryWorkDir &operator=(const TemporaryWorkDir &) = delete;

    bool entered() const { return m_entered; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    const QString m_previous;
    const bool m_entered;
};

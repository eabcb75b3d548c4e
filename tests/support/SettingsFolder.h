#pragma once
// A settings folder of a test's own: the settings file and the work folder in
// a temporary directory, the licence agreement accepted unless the test says
// otherwise. The client enters its work folder; the current directory is
// restored when the folder goes.

#include "foundation/C_REGISTER.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace vxap::test {

class SettingsFolder {
public:
    enum class Agreement { Accepted, NotAsked };

    explicit SettingsFolder(Agreement agreement = Agreement::Accepted)
        : m_startDir(QDir::currentPath())
    {
        setSettingsLocation(settingsLocationInDir(m_dir.path()));
        WriteSetting(QString(), QStringLiteral("NewWorkDir"), workFolder());
        if (agreement == Agreement::Accepted)
            WriteSetting(QString(), QStringLiteral("Contract"), QStringLiteral("1"));
    }
    ~SettingsFolder() { QDir::setCurrent(m_startDir); }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString workFolder() const { return m_dir.filePath(QStringLiteral("work")); }
    // Where the test was started: pictures for a look by eye go there.
    QString startDir() const { return m_startDir; }

private:
    QString m_startDir;
    QTemporaryDir m_dir;
};

} // namespace vxap::test

#pragma once
// One running client per user session. The first process holds a lock file
// in the runtime folder and listens on a local socket beside it; a second
// start finds the lock taken, asks the first to restore and raise its window
// and then ends without a window of its own.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace vxap {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the instance name; the files live in QStandardPaths::RuntimeLocation
    // unless folder is given.
    explicit SingleInstance(const QString& name, const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first one; it then listens for activation
    // requests. False when another process holds the lock: that process has
    // been asked to come to the front (when it answers within the timeout).
    bool claim(int timeoutMs = 2000);
    // After a claim that found another process: it took the request.
    bool runningAnswered() const { return m_answered; }

    QString lockPath() const { return m_base + QLatin1String(".lock"); }
    QString socketPath() const { return m_base + QLatin1String(".sock"); }

Q_SIGNALS:
    void activationRequested();

private:
    bool notifyRunning(int timeoutMs);

    QString m_base;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_answered = false;
};

} // namespace vxap

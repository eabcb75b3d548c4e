/*
 * Backs the credential store interface with QtKeychain read, write and delete jobs, each run to
 * completion or timeout by runJob, and with an in-memory hash. Each keychain call checks m_gone
 * first. A timeout or NoBackendAvailable sets it, after which reads report Unavailable and writes
 * and deletes fail without contacting the store. Finished jobs are owned and deleted by the
 * caller; unfinished ones delete themselves.
 */
#include "platform/widgets/CredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace vxap {

namespace {

Q_LOGGING_CATEGORY(lcCredentials, "vxap.credentials", QtWarningMsg)

// Starts the job and waits for it for at most timeoutMs. A job that is still
// running when the wait ends deletes itself once it finishes, so nothing it
// touches may live on this stack frame: the connection's context is the
// local loop, which disconnects it when the loop goes.
bool runJob(QKeychain::Job* job, int timeoutMs)
{
    // Auto-delete is off so that a finished job still exists for its caller to read its error and
    // data.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a plain-text copy beside the store
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    // The timer shares the loop as its context, so if the job finishes first the pending timeout
    // dies with the loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finishes inside start() needs no loop.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // On false the caller forgets the job, so it is handed back to auto-delete.
        job->setAutoDelete(true);
        return false;
    }
    return true;
}

// The store itself failed, as opposed to answering "no such entry".
bool storeFailed(QKeychain::Error error)
{
    // Deleting an absent key thus counts as success, and reading one gives NotFound rather than a
    // failure.
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound;
}

} // namespace

QString KeychainCredentialStore::defaultService()
{
    return QStringLiteral("VxAP_RB");
}

KeychainCredentialStore::KeychainCredentialStore(const QString& service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

SecretResult KeychainCredentialStore::readSecret(const QString& key)
{
    // A default SecretResult is Unavailable with an empty secret.
    if (m_gone)
        return {};
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!runJob(job, m_timeoutMs)) {
        qCWarning(lcCredentials) << "credential store did not answer a read in" << m_timeoutMs << "ms";
        m_gone = true;
        return {};
    }
    const std::unique_ptr<QKeychain::ReadPasswordJob> done(job);
    if (done->error() == QKeychain::EntryNotFound)
        return { SecretResult::NotFound, QString() };
    if (storeFailed(done->error())) {
        qCWarning(lcCredentials) << "credential store read failed:" << done->errorString();
        // Only a missing back end marks the store gone; other errors, such as refused access,
        // leave later calls free to try again.
        m_gone = done->error() == QKeychain::NoBackendAvailable;
        return {};
    }
    return { SecretResult::Found, done->textData() };
}

bool KeychainCredentialStore::writeSecret(const QString& key, const QString& secret)
{
    if (m_gone)
        return false;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    if (!runJob(job, m_timeoutMs)) {
        qCWarning(lcCredentials) << "credential store did not answer a write in" << m_timeoutMs << "ms";
        m_gone = true;
        return false;
    }
    const std::unique_ptr<QKeychain::WritePasswordJob> done(job);
    // Unlike read and delete, every error fails a write, EntryNotFound included.
    if (done->error() != QKeychain::NoError) {
        qCWarning(lcCredentials) << "credential store write failed:" << done->errorString();
        m_gone = done->error() == QKeychain::NoBackendAvailable;
        return false;
    }
    return true;
}

bool KeychainCredentialStore::deleteSecret(const QString& key)
{
    if (m_gone)
        return false;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!runJob(job, m_timeoutMs)) {
        qCWarning(lcCredentials) << "credential store did not answer a delete in" << m_timeoutMs << "ms";
        m_gone = true;
        return false;
    }
    const std::unique_ptr<QKeychain::DeletePasswordJob> done(job);
    if (storeFailed(done->error())) {
        qCWarning(lcCredentials) << "credential store delete failed:" << done->errorString();
        m_gone = done->error() == QKeychain::NoBackendAvailable;
        return false;
    }
    return true;
}

bool KeychainCredentialStore::available(const QString& service, int timeoutMs)
{
    // A lookup of a key nobody writes: a working store answers "not found".
    KeychainCredentialStore probe(service, timeoutMs);
    // The probe is a separate instance, so its gone state never touches other stores; Found and
    // NotFound both count as available.
    return probe.readSecret(QStringLiteral("availability-probe")).status != SecretResult::Unavailable;
}

SecretResult MemoryCredentialStore::readSecret(const QString& key)
{
    if (!answering)
        return {};
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return { SecretResult::NotFound, QString() };
    return { SecretResult::Found, *it };
}

bool MemoryCredentialStore::writeSecret(const QString& key, const QString& secret)
{
    if (!answering)
        return false;
    // An existing key is overwritten.
    entries.insert(key, secret);
    return true;
}

bool MemoryCredentialStore::deleteSecret(const QString& key)
{
    if (!answering)
        return false;
    // Removing an absent key still returns true, matching the interface rule for deletes.
    entries.remove(key);
    return true;
}

} // namespace vxap

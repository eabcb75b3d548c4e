#pragma once
// Where remembered passwords live: the desktop's credential store (the Secret
// Service on Linux, through QtKeychain), never the settings file, which other
// users can read. Where no store answers, passwords are simply not kept.

#include <QHash>
#include <QString>

namespace vxap {

struct SecretResult {
    enum Status {
        Found,
        NotFound, // the store answered and has nothing under the key
        Unavailable // no store answered (none running, locked, timed out)
    };
    Status status = Unavailable;
    QString secret;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual SecretResult readSecret(const QString& key) = 0;
    // False when the secret could not be stored.
    virtual bool writeSecret(const QString& key, const QString& secret) = 0;
    // True when the key holds nothing afterwards (also when it held nothing).
    virtual bool deleteSecret(const QString& key) = 0;
};

// The desktop's credential store. QtKeychain works asynchronously; each call
// here waits for its job in a local event loop (user input excluded) for at
// most the timeout. After a timeout or a missing back end the store counts as
// gone for the rest of its life, so a dead service costs one wait, not one
// per call.
class KeychainCredentialStore : public CredentialStore {
public:
    static constexpr int kDefaultTimeoutMs = 5000;
    static constexpr int kProbeTimeoutMs = 3000;

    // The service name groups this program's secrets in the store.
    static QString defaultService();

    explicit KeychainCredentialStore(const QString& service = defaultService(), int timeoutMs = kDefaultTimeoutMs);

    SecretResult readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& secret) override;
    bool deleteSecret(const QString& key) override;

    QString service() const { return m_service; }
    bool gone() const { return m_gone; }

    // True when a credential store answers a lookup within timeoutMs.
    static bool available(const QString& service = defaultService(), int timeoutMs = kProbeTimeoutMs);

private:
    QString m_service;
    int m_timeoutMs;
    bool m_gone = false;
};

// Keeps secrets in memory; for tests and for sessions that must not touch the
// desktop's store. With `answering` off it behaves like a store that is gone.
class MemoryCredentialStore : public CredentialStore {
public:
    QHash<QString, QString> entries;
    bool answering = true;

    SecretResult readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& secret) override;
    bool deleteSecret(const QString& key) override;
};

} // namespace vxap

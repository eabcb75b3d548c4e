#pragma once
// The settings store. Values live in two INI files standing in for the two
// registry hives: the machine-wide file is tried first and the user's file is
// the fallback when the machine-wide one cannot be written. Sub-keys are INI
// groups ("Common", "W0", "W0/DecisionSetup"); a backslash in a key path
// becomes '/'. Text values are strings, binary values byte arrays.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace vxap {

enum class RegistryRoot { LocalMachine, CurrentUser };

struct SettingsLocation {
    QString machineFile; // tried first
    QString userFile; // fallback
};

// The platform's usual places (system and user configuration folders).
SettingsLocation defaultSettingsLocation();
// DIR/vxap.ini with DIR/user/vxap.ini as the fallback.
SettingsLocation settingsLocationInDir(const QString& dir);

// Chosen once at start-up, before any settings are read.
void setSettingsLocation(const SettingsLocation& location);
SettingsLocation settingsLocation();

// Reported when a value cannot be written: neither file can be written, or
// writing one failed. The message is "Register Open ERROR !!!" followed by
// the file and the reason. Reads never report; each handler is
// given the report once per process (installing a handler re-arms it), so
// a broken settings folder costs the user one message, not one per value.
// The default handler only logs; the application installs a message box.
inline constexpr char kRegisterOpenError[] = "Register Open ERROR !!!";
using RegisterErrorHandler = std::function<void(const QString& message)>;
void setRegisterErrorHandler(RegisterErrorHandler handler);

// Why the settings file cannot be written, without creating or changing
// anything; empty when it can (or when its folder can be created).
QString settingsWriteProblem(const QString& file);

// An accessor of one key. Writes go to the machine-wide file when it can be
// written, else to the user's file. Reads take the file writes go to; when
// that is the user's file, a value it lacks is read from the machine-wide
// file, so a read-only machine-wide file still gives its values (the user's
// own changes override them). A key that cannot be written in either file
// stays readable; only a write reports.
class C_REGISTER {
public:
    // subKey is relative to the application root ("" for the root itself);
    // a full path starting with the root key path is accepted too. A
    // read-only accessor opens only the given root's file and stays closed,
    // quietly, when the key is absent there.
    explicit C_REGISTER(
        const QString& subKey = QString(), RegistryRoot root = RegistryRoot::LocalMachine, bool readOnly = false);
    ~C_REGISTER();
    C_REGISTER(const C_REGISTER&) = delete;
    C_REGISTER& operator=(const C_REGISTER&) = delete;

    // Something can be read or written.
    bool isOpen() const { return m_settings != nullptr || !m_readSources.empty(); }
    bool isReadOnly() const { return m_readOnly; }
    // The file writes go to (only meaningful while writable).
    RegistryRoot openedRoot() const { return m_openedRoot; }

    // Size of the value's data in bytes; strings count their terminating
    // zero like the registry does. 0 when closed or absent.
    qsizetype valueSize(const QString& name) const;

    std::optional<QString> readString(const QString& name) const;
    bool writeString(const QString& name, const QString& text);

    // Fails when closed, absent, or when capacity (length on entry) is
    // smaller than the value; on success length is the value's size, on a
    // failed query it is 0.
    bool readBinary(const QString& name, char* buffer, int& length) const;
    std::optional<QByteArray> readBinary(const QString& name) const;
    bool writeBinary(const QString& name, const QByteArray& bytes);

    bool deleteValue(const QString& name);
    bool deleteSubKey(const QString& name);
    QStringList valueNames() const;

private:
    QVariant value(const QString& name) const;
    // False (and the problem reported) when nothing can be written.
    bool writable();
    void addReadSource(const QString& file);

    std::unique_ptr<QSettings> m_settings; // where writes go, read first
    std::vector<std::unique_ptr<QSettings>> m_readSources; // read-only, after m_settings
    QString m_group;
    QString m_writeProblem; // why nothing can be written
    bool m_readOnly = false;
    bool m_written = false;
    RegistryRoot m_openedRoot = RegistryRoot::LocalMachine;
};

// One-shot read and write under the machine root with the user fallback.
// The result is a value, so no caller can overrun a shared buffer.
std::optional<QString> ReadSetting(const QString& keyPath, const QString& name);
bool WriteSetting(const QString& keyPath, const QString& name, const QString& text);

// Normalises a key path: backslashes to '/', the application root prefix and
// surrounding slashes removed.
QString normalizeKeyPath(const QString& keyPath);

} // namespace vxap

/*
 * Emulates registry keys over two INI files, one machine-wide and one per user, through QSettings.
 * A C_REGISTER opens one file when it is built, turns the key path into an INI group with
 * normalizeKeyPath, and reads or writes values inside that group; a writer syncs the file when
 * destroyed. The file pair and the handler for open failures are process-wide, so they must be set
 * before the C_REGISTER objects they should affect are built. ReadSetting and WriteSetting open a
 * C_REGISTER for a single value.
 */
#include "foundation/SettingsStore.h"

#include "foundation/ServiceConstants.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vxap {

namespace {

SettingsLocation& currentLocation()
{
    // Filled on first use; the constructor copies it, so a later setSettingsLocation only affects
    // objects built after it.
    static SettingsLocation location = defaultSettingsLocation();
    return location;
}

RegisterErrorHandler& errorHandler()
{
    static RegisterErrorHandler handler = [](const QString& message) { qWarning().noquote() << message; };
    return handler;
}

bool groupExists(QSettings& settings, const QString& group)
{
    // The empty group is the file root and always exists; any other group exists only if it holds
    // a key or a subgroup.
    if (group.isEmpty())
        return true;
    settings.beginGroup(group);
    const bool exists = !settings.allKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

QString joinKey(const QString& group, const QString& name)
{
    // ("Main", "SIP") gives "Main/SIP".
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

}  // namespace

SettingsLocation defaultSettingsLocation()
{
    // Only the file paths for the system and user scopes are taken; neither file is read here.
    const QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QLatin1String(kSettingsOrganization),
                            QLatin1String(kSettingsApplication));
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kSettingsOrganization),
                         QLatin1String(kSettingsApplication));
    return {machine.fileName(), user.fileName()};
}

SettingsLocation settingsLocationInDir(const QString& dir)
{
    const QDir d(dir);
    // "/tmp/x" gives "/tmp/x/vxap.ini" and "/tmp/x/user/vxap.ini".
    return {d.absoluteFilePath(QStringLiteral("vxap.ini")), d.absoluteFilePath(QStringLiteral("user/vxap.ini"))};
}

void setSettingsLocation(const SettingsLocation& location) { currentLocation() = location; }
SettingsLocation settingsLocation() { return currentLocation(); }

void setRegisterErrorHandler(RegisterErrorHandler handler)
{
    // A null handler becomes a no-op, so errorHandler() can always be called and open failures
    // then pass silently.
    errorHandler() = handler ? std::move(handler) : [](const QString&) {};
}

// "\Software\QVR\VxAP_RB\Main\" becomes "Main", the root itself becomes empty (the file root), and
// a path outside the root is kept whole as a group; the root is matched case-insensitively.
QString normalizeKeyPath(const QString& keyPath)
{
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root = QLatin1String(kRegistryRoot);
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.compare(root, Qt::CaseInsensitive) == 0)
        return QString();
    if (path.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive))
        path.remove(0, root.size() + 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

C_REGISTER::C_REGISTER(const QString& subKey, RegistryRoot root, bool readOnly)
    : m_group(normalizeKeyPath(subKey)), m_readOnly(readOnly)
{
    const SettingsLocation location = currentLocation();
    const QString& first = root == RegistryRoot::LocalMachine ? location.machineFile : location.userFile;
    // A reader needs an existing readable file that already holds the group; it has no fallback
    // and never calls the error handler.
    if (readOnly) {
        // A reader opens only where it was told and stays closed quietly.
        if (openIn(first, false))
            m_openedRoot = root;
        return;
    }
    if (openIn(first, true)) {
        m_openedRoot = root;
        return;
    }
    // A writer asked for the machine file falls back to the user file and records CurrentUser;
    // when both fail, m_settings stays null and every method returns false or empty.
    if (root == RegistryRoot::LocalMachine && openIn(location.userFile, true)) {
        m_openedRoot = RegistryRoot::CurrentUser;
        return;
    }
    errorHandler()(QLatin1String(kRegisterOpenError));
}

C_REGISTER::~C_REGISTER()
{
    if (m_settings && !m_readOnly)
        m_settings->sync();
}

bool C_REGISTER::openIn(const QString& file, bool forWriting)
{
    if (file.isEmpty())
        return false;
    // A writer does not need the group to exist, since writing a value creates it.
    if (forWriting) {
        auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        // isWritable() creates the folder when needed and tries the file itself.
        if (!settings->isWritable() || settings->status() != QSettings::NoError)
            return false;
        m_settings = std::move(settings);
        return true;
    }
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError || !groupExists(*settings, m_group))
        return false;
    m_settings = std::move(settings);
    return true;
}

qsizetype C_REGISTER::valueSize(const QString& name) const
{
    if (!m_settings)
        return 0;
    const QVariant value = m_settings->value(joinKey(m_group, name));
    if (!value.isValid())
        return 0;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().size();
    // Text counts its UTF-8 bytes plus one for a terminating zero: "abc" gives 4; a missing value
    // gives 0.
    return value.toString().toUtf8().size() + 1;
}

std::optional<QString> C_REGISTER::readString(const QString& name) const
{
    if (!m_settings)
        return std::nullopt;
    const QVariant value = m_settings->value(joinKey(m_group, name));
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)  // an INI value with commas reads back as a list
        return value.toStringList().join(QLatin1String(", "));
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

bool C_REGISTER::writeString(const QString& name, const QString& text)
{
    if (!m_settings || m_readOnly || name.isEmpty())
        return false;
    m_settings->setValue(joinKey(m_group, name), text);
    return true;
}

bool C_REGISTER::readBinary(const QString& name, char* buffer, int& length) const
{
    // length is the capacity on entry and the copied count on exit; a 20-byte value with capacity
    // 16 copies nothing, returns false and leaves length 0.
    const int capacity = length;
    length = 0;
    if (!m_settings || !buffer)
        return false;
    const std::optional<QByteArray> value = readBinary(name);
    if (!value || value->size() > capacity)
        return false;
    std::copy(value->cbegin(), value->cend(), buffer);
    length = int(value->size());
    return true;
}

std::optional<QByteArray> C_REGISTER::readBinary(const QString& name) const
{
    if (!m_settings)
        return std::nullopt;
    const QVariant value = m_settings->value(joinKey(m_group, name));
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // Text values come back as their UTF-8 bytes.
    return value.toString().toUtf8();
}

bool C_REGISTER::writeBinary(const QString& name, const QByteArray& bytes)
{
    if (!m_settings || m_readOnly || name.isEmpty())
        return false;
    m_settings->setValue(joinKey(m_group, name), bytes);
    return true;
}

bool C_REGISTER::deleteValue(const QString& name)
{
    if (!m_settings || m_readOnly || name.isEmpty())
        return false;
    const QString key = joinKey(m_group, name);
    // An absent key returns false, so the caller can tell that nothing was removed.
    if (!m_settings->contains(key))
        return false;
    m_settings->remove(key);
    return true;
}

bool C_REGISTER::deleteSubKey(const QString& name)
{
    // The name is normalized first, so a name that reduces to the root or to nothing is refused
    // rather than clearing the whole group.
    const QString sub = normalizeKeyPath(name);
    if (!m_settings || m_readOnly || sub.isEmpty())
        return false;
    const QString group = joinKey(m_group, sub);
    if (!groupExists(*m_settings, group))
        return false;
    m_settings->remove(group);
    return true;
}

QStringList C_REGISTER::valueNames() const
{
    if (!m_settings)
        return {};
    m_settings->beginGroup(m_group);
    // Only keys directly in the group are listed, not those of its subgroups.
    QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    return names;
}

std::optional<QString> ReadSetting(const QString& keyPath, const QString& name)
{
    const C_REGISTER reg(keyPath);
    return reg.readString(name);
}

bool WriteSetting(const QString& keyPath, const QString& name, const QString& text)
{
    // The destructor syncs the file on return when the key was opened for writing.
    C_REGISTER reg(keyPath);
    return reg.writeString(name, text);
}

}  // namespace vxap

/*
 * Implements the INI-backed settings store: a process-wide pair of file locations, a problem
 * report given once per handler, and C_REGISTER accessors. The constructor picks at most one
 * QSettings for writing and collects read-only sources in fallback order, without creating or
 * changing any file. Reads look in the writer first and then in each read source in turn. Writes
 * pass through writable(), which reports the stored problem or marks the accessor as written, and
 * the destructor syncs only a written accessor. Each accessor copies the current location when it
 * is built, so setSettingsLocation must come first.
 */
#include "foundation/C_REGISTER.h"

#include "foundation/EditionText.h"
#include "foundation/ServiceConstants.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vxap {

namespace {

// A function-local static initialised with the platform defaults on first use. Later accessors see
// whatever setSettingsLocation stored.
SettingsLocation& currentLocation()
{
    static SettingsLocation location = defaultSettingsLocation();
    return location;
}

struct ErrorReport {
    RegisterErrorHandler handler = [](const QString& message) { qWarning().noquote() << message; };
    bool given = false;
};

ErrorReport& errorReport()
{
    static ErrorReport report;
    return report;
}

void reportWriteProblem(const QString& file, const QString& reason)
{
    ErrorReport& report = errorReport();
    // Only the first problem reaches the handler. Later ones are dropped until
    // setRegisterErrorHandler clears the flag.
    if (report.given)
        return;
    report.given = true;
    report.handler(QLatin1String(kRegisterOpenError) + QLatin1Char('\n')
        + editionText("設定無法儲存於 %1：%2", "设置无法保存于 %1：%2").arg(QDir::toNativeSeparators(file), reason));
}

std::unique_ptr<QSettings> writer(const QString& file)
{
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    // A writable file in a folder that takes no new file is written in place.
    settings->setAtomicSyncRequired(false);
    return settings;
}

bool groupExists(QSettings& settings, const QString& group)
{
    // An empty group stands for the root and always counts as existing. Any other group exists
    // when it holds a key or a subgroup.
    if (group.isEmpty())
        return true;
    settings.beginGroup(group);
    const bool exists = !settings.allKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

QString joinKey(const QString& group, const QString& name)
{
    // For example, ("W0", "Name") gives "W0/Name" and ("", "Name") gives "Name".
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

} // namespace

SettingsLocation defaultSettingsLocation()
{
    // These QSettings objects are built only to ask for their file names; nothing is read or
    // written.
    const QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QLatin1String(kSettingsOrganization),
        QLatin1String(kSettingsApplication));
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kSettingsOrganization),
        QLatin1String(kSettingsApplication));
    return { machine.fileName(), user.fileName() };
}

SettingsLocation settingsLocationInDir(const QString& dir)
{
    const QDir d(dir);
    return { d.absoluteFilePath(QStringLiteral("vxap.ini")), d.absoluteFilePath(QStringLiteral("user/vxap.ini")) };
}

void setSettingsLocation(const SettingsLocation& location)
{
    currentLocation() = location;
}
SettingsLocation settingsLocation()
{
    return currentLocation();
}

void setRegisterErrorHandler(RegisterErrorHandler handler)
{
    ErrorReport& report = errorReport();
    // A null handler becomes a no-op, so report.handler can always be called. Installing any
    // handler re-arms the one-time report.
    report.handler = handler ? std::move(handler) : [](const QString&) {};
    report.given = false;
}

QString settingsWriteProblem(const QString& file)
{
    if (file.isEmpty())
        return QStringLiteral("no file name");
    const QFileInfo info(file);
    if (info.exists()) {
        if (info.isDir())
            return QStringLiteral("it is a folder");
        if (!info.isWritable())
            return QStringLiteral("the file is read-only");
        return QString();
    }
    // The file will be created: its nearest existing folder must take it.
    QString dir = info.absolutePath();
    // Walks up to the nearest existing ancestor. At the filesystem root absolutePath returns the
    // same path, which ends the loop. For /a/b/c.ini with only /a present, dir goes /a/b and then
    // /a.
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            break;
        dir = up;
    }
    const QFileInfo folder(dir);
    // Reached when the nearest existing ancestor is a file, or when not even the top of the path
    // exists.
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(dir));
    if (!folder.isWritable())
        return QStringLiteral("no permission to create files in %1").arg(QDir::toNativeSeparators(dir));
    return QString();
}

QString normalizeKeyPath(const QString& keyPath)
{
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString root = QLatin1String(kRegistryRoot);
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // The root path alone normalises to the empty group. Only a prefix followed by '/' is stripped
    // (case-insensitively), so a name that merely begins with the root's text is kept.
    if (path.compare(root, Qt::CaseInsensitive) == 0)
        return QString();
    if (path.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive))
        path.remove(0, root.size() + 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

C_REGISTER::C_REGISTER(const QString& subKey, RegistryRoot root, bool readOnly)
    : m_group(normalizeKeyPath(subKey))
    , m_readOnly(readOnly)
{
    const SettingsLocation location = currentLocation();
    const QString& first = root == RegistryRoot::LocalMachine ? location.machineFile : location.userFile;
    // A read-only accessor never falls back to the other file, and it opens only when the group
    // already exists there.
    if (readOnly) {
        // A reader opens only where it was told and stays closed quietly.
        const QFileInfo info(first);
        if (!info.isFile() || !info.isReadable())
            return;
        auto settings = std::make_unique<QSettings>(first, QSettings::IniFormat);
        if (settings->status() == QSettings::NoError && groupExists(*settings, m_group)) {
            m_readSources.push_back(std::move(settings));
            m_openedRoot = root;
        }
        return;
    }
    // Nothing is created or changed here: a reader must not need a
    // writable folder, and only a write reports a problem.
    QString firstProblem = settingsWriteProblem(first);
    if (firstProblem.isEmpty()) {
        m_settings = writer(first);
        // An existing file that QSettings cannot parse reports a format error and is not taken for
        // writing.
        if (m_settings->status() == QSettings::NoError) {
            m_openedRoot = root;
            return;
        }
        // Not ours to overwrite.
        m_settings.reset();
        firstProblem = QStringLiteral("the file is not a settings file");
    }
    // Only the machine root falls back to the user's file. If the user's file became the writer,
    // the machine file is the only read source. Otherwise the user's file is read before the
    // machine file, so user values win.
    if (root == RegistryRoot::LocalMachine) {
        QString userProblem = settingsWriteProblem(location.userFile);
        if (userProblem.isEmpty()) {
            m_settings = writer(location.userFile);
            if (m_settings->status() != QSettings::NoError) {
                m_settings.reset();
                userProblem = QStringLiteral("the file is not a settings file");
            }
        }
        if (m_settings) {
            m_openedRoot = RegistryRoot::CurrentUser;
        } else {
            // writable() reports this problem under the user's file name, which is the last file
            // tried for either root.
            m_writeProblem = userProblem;
            addReadSource(location.userFile);
        }
        addReadSource(location.machineFile);
        return;
    }
    // A current-user accessor has no fallback; its own file stays readable if it exists.
    m_writeProblem = firstProblem;
    addReadSource(first);
}

C_REGISTER::~C_REGISTER()
{
    // The folder is created only now, on a real write, since settingsWriteProblem accepts a
    // missing folder whose existing ancestor is writable.
    if (!m_settings || !m_written)
        return;
    QDir().mkpath(QFileInfo(m_settings->fileName()).absolutePath());
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        reportWriteProblem(m_settings->fileName(), QStringLiteral("writing the file failed"));
}

void C_REGISTER::addReadSource(const QString& file)
{
    const QFileInfo info(file);
    // Missing, unreadable or unparsable files are skipped silently, so reads simply find nothing
    // in them.
    if (file.isEmpty() || !info.isFile() || !info.isReadable())
        return;
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() == QSettings::NoError)
        m_readSources.push_back(std::move(settings));
}

bool C_REGISTER::writable()
{
    if (m_readOnly)
        return false;
    if (!m_settings) {
        reportWriteProblem(currentLocation().userFile, m_writeProblem);
        return false;
    }
    // The flag is set before the value is stored, so every call that passes this check makes the
    // destructor sync.
    m_written = true;
    return true;
}

QVariant C_REGISTER::value(const QString& name) const
{
    // The first valid value wins in the order writer, then read sources, so the user's file
    // overrides the machine file.
    const QString key = joinKey(m_group, name);
    if (m_settings) {
        QVariant v = m_settings->value(key);
        if (v.isValid())
            return v;
    }
    for (const auto& source : m_readSources) {
        QVariant v = source->value(key);
        if (v.isValid())
            return v;
    }
    return QVariant();
}

qsizetype C_REGISTER::valueSize(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().size();
    // Non-byte values are measured as UTF-8 plus the terminating zero: "abc" gives 4.
    return v.toString().toUtf8().size() + 1;
}

std::optional<QString> C_REGISTER::readString(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return std::nullopt;
    // For example, an unquoted a,b in the file reads back as "a, b".
    if (v.typeId() == QMetaType::QStringList) // an INI value with commas reads back as a list
        return v.toStringList().join(QLatin1String(", "));
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

bool C_REGISTER::writeString(const QString& name, const QString& text)
{
    if (name.isEmpty() || !writable())
        return false;
    m_settings->setValue(joinKey(m_group, name), text);
    return true;
}

bool C_REGISTER::readBinary(const QString& name, char* buffer, int& length) const
{
    // Length is cleared first, so every failure path leaves it 0.
    const int capacity = length;
    length = 0;
    if (!buffer)
        return false;
    const std::optional<QByteArray> bytes = readBinary(name);
    // A value larger than the capacity fails without a partial copy.
    if (!bytes || bytes->size() > capacity)
        return false;
    std::copy(bytes->cbegin(), bytes->cend(), buffer);
    length = int(bytes->size());
    return true;
}

std::optional<QByteArray> C_REGISTER::readBinary(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // String values come back as their UTF-8 bytes.
    return v.toString().toUtf8();
}

bool C_REGISTER::writeBinary(const QString& name, const QByteArray& bytes)
{
    if (name.isEmpty() || !writable())
        return false;
    m_settings->setValue(joinKey(m_group, name), bytes);
    return true;
}

bool C_REGISTER::deleteValue(const QString& name)
{
    if (name.isEmpty() || !writable())
        return false;
    const QString key = joinKey(m_group, name);
    // Only the writer is checked, so a value found only in a read source returns false and stays
    // readable.
    if (!m_settings->contains(key))
        return false;
    m_settings->remove(key);
    return true;
}

bool C_REGISTER::deleteSubKey(const QString& name)
{
    const QString sub = normalizeKeyPath(name);
    // The name is normalised first, so a nested path such as "A\B" removes that nested group. An
    // empty name is refused rather than removing the accessor's whole group.
    if (sub.isEmpty() || !writable())
        return false;
    const QString group = joinKey(m_group, sub);
    // Only the writer's file is checked, as in deleteValue.
    if (!groupExists(*m_settings, group))
        return false;
    m_settings->remove(group);
    return true;
}

QStringList C_REGISTER::valueNames() const
{
    QStringList names;
    // Collects only the group's direct keys, writer first, keeping the first occurrence of each
    // name.
    auto collect = [this, &names](QSettings& settings) {
        settings.beginGroup(m_group);
        for (const QString& key : settings.childKeys()) {
            if (!names.contains(key))
                names << key;
        }
        settings.endGroup();
    };
    if (m_settings)
        collect(*m_settings);
    for (const auto& source : m_readSources)
        collect(*source);
    return names;
}

std::optional<QString> ReadSetting(const QString& keyPath, const QString& name)
{
    // Nothing is written here, so the destructor does not sync.
    const C_REGISTER reg(keyPath);
    return reg.readString(name);
}

bool WriteSetting(const QString& keyPath, const QString& name, const QString& text)
{
    // The accessor is destroyed on return, and that syncs the written value to disk.
    C_REGISTER reg(keyPath);
    return reg.writeString(name, text);
}

} // namespace vxap

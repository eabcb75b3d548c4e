/*
 * Reads and writes the work folder's data files, storing every byte scrambled. Names pass
 * isSafeName before path joins them to the folder. Saving scrambles a copy and writes it through
 * QSaveFile. Reading checks the size with DataFileSize, reads exactly that many bytes with
 * ReadDataFile and unscrambles them; readWhole combines these steps.
 */
#include "feed/core/DataFiles.h"

#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace vxap {

DataFiles::DataFiles(QString folder)
    : m_folder(std::move(folder))
{
}

QString DataFiles::editionName(const QString& base)
{
    return editions().simplifiedEdition ? QStringLiteral("C_") + base : base;
}

QString DataFiles::chinaName(const QString& base)
{
    return editions().simplifiedEdition ? QStringLiteral("China") + base : base;
}

bool DataFiles::isSafeName(const QString& name)
{
    // "a..b" is refused too, as is any name holding "..".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Separators, drive colons, control codes below 32 and DEL are refused wherever they
        // appear in the name.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

QString DataFiles::path(const QString& name) const
{
    // With no folder set, the name is resolved against the current directory.
    return m_folder.isEmpty() ? name : QDir(m_folder).filePath(name);
}

void DataFiles::scramble(char* bytes, qint64 length)
{
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char((quint8(bytes[i]) + kFileAddend) ^ kFileXorKey);
}

void DataFiles::unscramble(char* bytes, qint64 length)
{
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char((quint8(bytes[i]) ^ kFileXorKey) - kFileAddend);
}

bool DataFiles::SaveDataFile(const QString& name, const char* bytes, qint64 length, QString* error) const
{
    if (!isSafeName(name) || length < 0 || (length > 0 && !bytes))
        return false;
    // Scrambling works on a copy, leaving the caller's bytes unchanged.
    QByteArray scrambled(bytes, length);
    scramble(scrambled.data(), scrambled.size());
    QSaveFile file(path(name));
    // QSaveFile replaces the target only on a successful commit, so a short write leaves the old
    // file in place.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(scrambled) == scrambled.size() && file.commit();
    if (!saved && error)
        *error = file.errorString();
    return saved;
}

QString DataFiles::saveProblem() const
{
    // An empty folder means the current directory, as it does in path.
    const QString folder = m_folder.isEmpty() ? QDir::currentPath() : m_folder;
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("the folder does not exist");
    if (!info.isDir())
        return QStringLiteral("it is not a folder");
    // The probe file is removed again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("vxap-probe-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    return QString();
}

qint64 DataFiles::DataFileSize(const QString& name) const
{
    if (!isSafeName(name))
        return 0;
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // An empty file and an unopenable one both give 0.
    return file.size();
}

bool DataFiles::ReadDataFile(const QString& name, char* buffer, qint64 length) const
{
    if (!isSafeName(name) || length < 0 || (length > 0 && !buffer))
        return false;
    QFile file(path(name));
    // A size other than length refuses the read before any byte is copied.
    if (!file.open(QIODevice::ReadOnly) || file.size() != length)
        return false;
    qint64 done = 0;
    while (done < length) {
        // read may return fewer bytes than asked for, so the loop continues until length is
        // reached.
        const qint64 n = file.read(buffer + done, length - done);
        if (n <= 0)
            return false;
        done += n;
    }
    // Grown since the size was taken: not the file that was measured.
    char extra;
    if (file.read(&extra, 1) != 0)
        return false;
    unscramble(buffer, length);
    return true;
}

std::optional<QByteArray> DataFiles::readWhole(const QString& name) const
{
    const qint64 size = DataFileSize(name);
    // Size 0 covers a missing, unopenable or empty file alike.
    if (size <= 0 || size > kMaxFileSize)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    if (!ReadDataFile(name, bytes.data(), size))
        return std::nullopt;
    return bytes;
}

} // namespace vxap

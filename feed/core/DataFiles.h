#pragma once
// The data files of the work folder: received payloads saved while saving is
// on and read back when replaying offline. Every byte is stored scrambled
// ((b + kFileAddend) ^ kFileXorKey); the plain content is exactly the payload
// or record array that was saved.
//
// A save goes to a temporary file that replaces the old one only when it was
// written completely, so a crash or a full disk never leaves a truncated
// file where a good one was. Names built from server data must stay plain
// file names: a name with a path separator, "..", a drive colon or a control
// character is refused.

#include <QByteArray>
#include <QString>

#include <optional>

namespace vxap {

class DataFiles {
public:
    // Larger files are not data files of ours.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    explicit DataFiles(QString folder = QString());

    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // The edition's file names: "C_" + base, or "China" + base, in the
    // Simplified edition; base unchanged in the Traditional one.
    static QString editionName(const QString& base);
    static QString chinaName(const QString& base);
    // A plain file name that may be used in the work folder.
    static bool isSafeName(const QString& name);

    // Creates or replaces the file; false (and nothing changed) when the name
    // is refused or the file cannot be written. For a file that cannot be
    // written, *error (when given) says why.
    bool SaveDataFile(const QString& name, const char* bytes, qint64 length, QString* error = nullptr) const;
    bool SaveDataFile(const QString& name, const QByteArray& bytes) const
    {
        return SaveDataFile(name, bytes.constData(), bytes.size());
    }
    // Why no file can be saved in the folder now (it is missing, not a
    // folder, or refuses a new file); empty when one can.
    QString saveProblem() const;
    // Size in bytes; 0 when the file cannot be opened.
    qint64 DataFileSize(const QString& name) const;
    // Reads and unscrambles the whole file into buffer; only when length is
    // the file's size.
    bool ReadDataFile(const QString& name, char* buffer, qint64 length) const;
    // The size query and the exact read together: the plain content, or
    // nullopt for a missing, empty or resized file. The result is
    // zero-terminated like every QByteArray.
    std::optional<QByteArray> readWhole(const QString& name) const;

    static void scramble(char* bytes, qint64 length);
    static void unscramble(char* bytes, qint64 length);

private:
    QString path(const QString& name) const;

    QString m_folder;
};

} // namespace vxap

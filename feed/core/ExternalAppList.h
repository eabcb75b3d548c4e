#pragma once
// The user's list of external programs and its stored form: the value
// "ExternalApp" under "Setup", one "title,path,folder;" record per program in
// list order. Every change is stored at once.

#include "feed/core/EXTERNAL_APP.h"

#include <QList>
#include <QStringView>

namespace vxap {

class ExternalAppList {
public:
    // The stored text's records; a record without exactly three fields or
    // with an empty title or path is dropped.
    static QList<EXTERNAL_APP> parse(QStringView text);
    static QString serialise(const QList<EXTERNAL_APP>& apps);
    // All three fields filled.
    static bool complete(const EXTERNAL_APP& app);
    // No field holds a separator of the stored form (',' or ';'), which
    // would split the record when it is read back.
    static bool storable(const EXTERNAL_APP& app);

    // Reads the stored list.
    void load();
    const QList<EXTERNAL_APP>& apps() const { return m_apps; }

    // A program with the same path gets the new title and folder; any other
    // is appended. The entry's index, or -1 for an incomplete or unstorable
    // entry (nothing stored).
    int addOrReplace(const EXTERNAL_APP& app);
    // False for an index out of range.
    bool remove(int index);
    // One place up or down, not beyond the ends; stored either way. The
    // entry's new index (-1 for an index out of range).
    int move(int index, bool up);

private:
    void save() const;

    QList<EXTERNAL_APP> m_apps;
};

} // namespace vxap

#pragma once
// The stock picker's search: what the typed text lists out of a stock
// array, by code, code suffix, name and the phonetic initials of the name.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

namespace vxap {

class StockPicker {
public:
    // Longer typed texts list nothing.
    static constexpr int kMaxTyped = 15;

    explicit StockPicker(bool simplifiedEdition)
        : m_simplified(simplifiedEdition)
    {
    }

    // The rows for the typed text, in order: the Simplified edition's
    // category entries, code-suffix matches (by code), code-prefix matches,
    // initials matches, name matches. A stock is in the first group it
    // matches of initials, suffix, prefix, name. Blanks are ignored; an empty
    // text lists everything.
    std::vector<STOCK_NAME> search(const QString& typed, std::span<const STOCK_NAME> stocks) const;

    // "kind code name", the row text of a record, in the code page.
    QByteArray rowText(const STOCK_NAME& record) const;

    // typed (upper-case, blanks removed, code page) against a name (blanks
    // removed): leading characters equal to the name's are taken as they
    // are, each further one must be the initial of the next two-byte
    // character (I, U and V read as Y; '*' matches a symbol).
    bool matchesInitials(QByteArrayView typed, QByteArrayView name) const;

    // The Simplified edition's category pseudo-entries (codes "20".."89").
    static std::span<const STOCK_NAME> categories();

private:
    bool isBlank(QByteArrayView text, qsizetype at) const;
    bool hasBlank(QByteArrayView text) const;
    QByteArray withoutBlanks(QByteArrayView text) const;

    bool m_simplified;
};

} // namespace vxap

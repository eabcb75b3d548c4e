#pragma once
// The decision warning list a client sent (a packed request of class 6,
// code 1: "code,flags,high,low;" per stock, "0" for an empty value), and
// its evaluation on the simulated market: a condition that holds raises a
// spoken alert (ESC, code, blank, text) once; a new list starts afresh.

#include "sim/SimEdition.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace vxap::sim {

class SimMarket;

class SimWarnings {
public:
    static constexpr quint8 kRequestClass = 6;
    static constexpr quint8 kRequestCode = 1;
    static constexpr int kCapacity = 50;

    struct Entry {
        QByteArray code;
        quint32 flags = 0;
        QByteArray high; // decimal text; empty when none
        QByteArray low;
        quint32 fired = 0; // the conditions already alerted
    };

    // Replaces the list; records that are not whole are dropped.
    void setList(QByteArrayView body);
    const QList<Entry>& entries() const { return m_entries; }

    // The alerts of the conditions that hold now and have not been alerted.
    QList<QByteArray> evaluate(SimMarket& market, SimEdition edition);

private:
    QList<Entry> m_entries;
};

} // namespace vxap::sim

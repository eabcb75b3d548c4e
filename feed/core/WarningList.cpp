/*
 * Keeps up to kCapacity warning rows in a fixed array, where an empty code marks a free row. Every
 * change is checked against the rules of the text form in which the list is sent and stored.
 * setStock places a code and clears the row's values; setFlag, setHigh and setLow then act only on
 * occupied rows. uploadText writes the occupied rows in order, and fromUploadText parses that text
 * back through the same setters, so a stored record that breaks a rule is dropped on its own. load
 * and store carry that text through the "Setup" setting.
 */
#include "feed/core/WarningList.h"

#include "foundation/C_REGISTER.h"

#include <QString>

#include <algorithm>

namespace vxap {

namespace {

const QString kSetupKey = QStringLiteral("Setup");
const QString kValueName = QStringLiteral("WarningList");

// Empty values travel as "0", the form that fromUploadText turns back into empty.
QByteArray orZero(const QByteArray& value)
{
    return value.isEmpty() ? QByteArrayLiteral("0") : value;
}

} // namespace

bool WarningList::isValidPriceText(QByteArrayView text)
{
    // The limit includes the terminator, so 9 characters pass and 10 fail.
    if (text.isEmpty() || text.size() >= kPriceBytes)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    }
    return true;
}

int WarningList::find(QByteArrayView code) const
{
    for (int row = 0; row < kCapacity; ++row) {
        // Free rows are skipped, so an empty code never matches; the first row in order wins.
        if (!m_rows.at(std::size_t(row)).isFree() && m_rows.at(std::size_t(row)).code == code)
            return row;
    }
    return -1;
}

int WarningList::firstFree() const
{
    for (int row = 0; row < kCapacity; ++row) {
        if (m_rows.at(std::size_t(row)).isFree())
            return row;
    }
    return -1;
}

int WarningList::count() const
{
    // Occupied rows may lie anywhere in the array, so the free rows are counted and subtracted.
    return kCapacity
        - int(std::count_if(m_rows.begin(), m_rows.end(), [](const WarningEntry& e) { return e.isFree(); }));
}

bool WarningList::setStock(int row, QByteArrayView code)
{
    // The code travels between ',' and ';': those would break the record.
    if (!valid(row) || code.isEmpty() || code.size() >= kCodeBytes || code.contains(',') || code.contains(';'))
        return false;
    // A fresh entry drops the previous stock's high, low and flags.
    m_rows.at(std::size_t(row)) = WarningEntry { code.toByteArray(), {}, {}, 0 };
    return true;
}

void WarningList::clear(int row)
{
    if (valid(row))
        m_rows.at(std::size_t(row)) = WarningEntry {};
}

void WarningList::setFlag(int row, Flag flag, bool on)
{
    // Flags change only on occupied rows, so a free row keeps flags 0.
    if (!valid(row) || m_rows.at(std::size_t(row)).isFree())
        return;
    quint32& flags = m_rows.at(std::size_t(row)).flags;
    // For example, flags 5 with kMinLow turned on become 7; with kMaxHigh turned off they become
    // 4.
    flags = on ? (flags | flag) : (flags & ~quint32(flag));
}

bool WarningList::setPrice(int row, QByteArrayView text, QByteArray WarningEntry::*field)
{
    if (!valid(row) || m_rows.at(std::size_t(row)).isFree())
        return false;
    // Empty text is let through and clears the value.
    if (!text.isEmpty() && !isValidPriceText(text))
        return false;
    // The member pointer lets setHigh and setLow share the same checks.
    m_rows.at(std::size_t(row)).*field = text.toByteArray();
    return true;
}

bool WarningList::setHigh(int row, QByteArrayView text)
{
    return setPrice(row, text, &WarningEntry::high);
}

bool WarningList::setLow(int row, QByteArrayView text)
{
    return setPrice(row, text, &WarningEntry::low);
}

QList<WarningEntry> WarningList::compacted() const
{
    QList<WarningEntry> out;
    for (const WarningEntry& e : m_rows) {
        if (!e.isFree())
            out.append(e);
    }
    return out;
}

QByteArray WarningList::uploadText() const
{
    QByteArray text;
    // For example, code 1101 with flags 3, high 50.5 and an empty low gives "1101,3,50.5,0;".
    for (const WarningEntry& e : compacted())
        text += e.code + ',' + QByteArray::number(e.flags) + ',' + orZero(e.high) + ',' + orZero(e.low) + ';';
    return text;
}

WarningList WarningList::fromUploadText(QByteArrayView text)
{
    WarningList list;
    int row = 0;
    for (const QByteArray& record : text.toByteArray().split(';')) {
        // Only accepted records take a row, filling from 0, so once 50 are kept the rest of the
        // text is ignored.
        if (row >= kCapacity)
            break;
        const QList<QByteArray> fields = record.split(',');
        // The empty piece after the final ';' has a single field and is skipped here.
        if (fields.size() != 4)
            continue;
        bool ok = false;
        const uint flags = fields.at(1).toUInt(&ok);
        // setStock both checks the code and claims the row; a rejected record leaves the row free
        // for the next one.
        if (!ok || flags > kAllFlags || !list.setStock(row, fields.at(0)))
            continue;
        // "0" is how an empty value travels.
        const QByteArray high = fields.at(2) == "0" ? QByteArray() : fields.at(2);
        const QByteArray low = fields.at(3) == "0" ? QByteArray() : fields.at(3);
        if (!list.setHigh(row, high) || !list.setLow(row, low)) {
            // The row was already claimed by setStock, so it is freed again before the next
            // record.
            list.clear(row);
            continue;
        }
        // Flags are stored whole because setFlag sets one at a time; the kAllFlags check has
        // already bounded them.
        list.m_rows.at(std::size_t(row)).flags = flags;
        ++row;
    }
    return list;
}

WarningList WarningList::load()
{
    // A missing setting parses as empty text and gives an empty list.
    return fromUploadText(ReadSetting(kSetupKey, kValueName).value_or(QString()).toLatin1());
}

void WarningList::store() const
{
    WriteSetting(kSetupKey, kValueName, QString::fromLatin1(uploadText()));
}

} // namespace vxap

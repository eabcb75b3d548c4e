/*
 * Reads and writes the quote grid's column order as one comma-separated setting, falling back to
 * item n at position n when the setting is missing or unusable.
 */
#include "feed/core/QuoteItemSetting.h"

#include "foundation/C_REGISTER.h"

#include <QByteArray>

namespace vxap {

namespace {

const QString kSetupKey = QStringLiteral("Setup");
const QString kValueName = QStringLiteral("QuoteItem");

} // namespace

QList<int> QuoteItemSetting::defaultOrder()
{
    QList<int> order;
    for (int item = 1; item <= kPositions; ++item)
        order.append(item);
    return order;
}

QList<int> QuoteItemSetting::parse(QByteArrayView text)
{
    QList<int> order = defaultOrder();
    // Overlong text is ignored whole, not cut: a 512-byte value yields the defaults.
    if (text.size() > kMaxTextLength)
        return order;
    int position = 0;
    for (const QByteArrayView field : QByteArray(text.data(), text.size()).split(',')) {
        if (position >= kPositions)
            break;
        bool ok = false;
        const int item = QByteArray(field.data(), field.size()).trimmed().toInt(&ok);
        // Item 0 is accepted. Unfilled positions keep their defaults, so "3,x,5" gives 3, 5, then
        // 3, 4, … 35 from position 2 on.
        if (!ok || item < 0 || item >= kItemLimit)
            continue; // skipped: the position takes the next valid number
        order[position++] = item;
    }
    return order;
}

QString QuoteItemSetting::serialise(const QList<int>& order)
{
    QString text;
    // Every number, the last included, is followed by ',', e.g. "1,2,3,".
    for (int item : order)
        text += QString::number(item) + QLatin1Char(',');
    return text;
}

QList<int> QuoteItemSetting::load()
{
    const std::optional<QString> text = ReadSetting(kSetupKey, kValueName);
    return text ? parse(text->toLatin1()) : defaultOrder();
}

void QuoteItemSetting::store(const QList<int>& order)
{
    WriteSetting(kSetupKey, kValueName, serialise(order));
}

} // namespace vxap

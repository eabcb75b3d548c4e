#pragma once
// The quote grid's columns as the settings dialog stores them: "QuoteItem"
// under "Setup", the item number of each of the 35 positions, each followed
// by ",". Item numbers are those of the quote grid (1 = last price, …,
// 36 = sub-code).

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vxap {

class QuoteItemSetting {
public:
    static constexpr int kPositions = 35;
    static constexpr int kItemLimit = 37; // item numbers from here on are skipped
    static constexpr int kMaxTextLength = 511; // longer texts are ignored

    // Item n at position n.
    static QList<int> defaultOrder();
    // The defaults first, then the valid numbers of the text in order, one
    // position each; an empty or overlong text keeps the defaults.
    static QList<int> parse(QByteArrayView text);
    static QString serialise(const QList<int>& order);

    static QList<int> load();
    static void store(const QList<int>& order);
};

} // namespace vxap

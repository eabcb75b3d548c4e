#pragma once
// What the simulated service tells a logged-in user besides market data:
// the two scrolling texts of the status bars (type 104, with color
// markup), alert texts (types 29, 240 and 241, spoken ones starting with
// ESC and naming a stock code) and the service notice address (account
// configuration sub-code 3).

#include "sim/SimEdition.h"

#include <QByteArray>
#include <QList>

namespace vxap::sim {

struct SimMessage {
    quint8 type;
    QByteArray payload;
};

class SimAnnouncements {
public:
    explicit SimAnnouncements(SimEdition edition)
        : m_edition(edition)
    {
    }

    // "<number>;<text>;" for the weight line (0) and the message line (1).
    QByteArray scrollingPayload(int number) const;
    // Alerts of every kind; spoken ones name codes (e.g. from the stock table).
    QList<SimMessage> alerts(const QList<QByteArray>& codes) const;
    // A spoken alert: ESC, code, blank, text.
    QByteArray spokenAlert(const QByteArray& code, bool buy) const;
    // "3;<brand>_BROWSERPOPUP <address>;" for the once-a-day notice.
    QByteArray noticeConfiguration(const QByteArray& address) const;

private:
    QByteArray text(const char16_t* traditional, const char16_t* simplified) const;

    SimEdition m_edition;
};

} // namespace vxap::sim

/*
 * Builds the simulated service's announcement payloads, choosing each text by edition through
 * text(). The scrolling texts, alerts and notice configuration come out as byte strings.
 */
#include "sim/SimAnnouncements.h"
#include "foundation/FrameTypes.h"

#include "foundation/ServiceConstants.h"

#include <QString>

namespace vxap::sim {

QByteArray SimAnnouncements::text(const char16_t* traditional, const char16_t* simplified) const
{
    return editionText(m_edition, QStringView(traditional), QStringView(simplified));
}

QByteArray SimAnnouncements::scrollingPayload(int number) const
{
    // Markup: "</C" + color digits (blue, green, red order) + "/>"; two
    // blanks end a line of the rolling display.
    QByteArray body;
    if (number == 0) {
        // Number 0 gets the weight line and any other number the message line. In the markup,
        // "</C0000FF/>" paints the following text full red and "</C008000/>" green. For number 1
        // the output is "1;" + body + ";".
        body = "</C0000FF/>" + text(u"加權指數 上漲 52.3 點", u"上证指数 上涨 12.6 点") + "  </C008000/>"
            + text(u"櫃買指數 下跌 1.2 點", u"深证成指 下跌 8.1 点") + "  ";
    } else {
        body = "</C000000/>" + text(u"盤前提醒：", u"盘前提醒：") + "</C0000FF/>"
            + text(u"今日焦點 半導體 與 航運", u"今日焦点 半导体 与 新能源") + "  </C800000/>"
            + text(u"決策系統 準時開盤", u"决策系统 准时开盘") + "  ";
    }
    return QByteArray::number(number) + ';' + body + ';';
}

QByteArray SimAnnouncements::spokenAlert(const QByteArray& code, bool buy) const
{
    const QByteArray what = buy ? text(u"出現買進訊號", u"出现买进讯号") : text(u"出現賣出訊號", u"出现卖出讯号");
    // A leading ESC (27) marks the alert as spoken.
    return QByteArray(1, char(27)) + code + ' ' + what;
}

QList<SimMessage> SimAnnouncements::alerts(const QList<QByteArray>& codes) const
{
    QList<SimMessage> out;
    QByteArray plain = text(u"注意：系統將於今晚維護", u"注意：系统将于今晚维护");
    // The first code gets a buy alert appended after ';'. A second code adds a separate sell
    // alert, and later codes are unused, so the list holds three or four messages.
    if (!codes.isEmpty())
        plain += ';' + spokenAlert(codes.first(), true);
    out.append({ frametype::kAlerts, plain });
    out.append(
        { frametype::kDecisionAlert, QByteArray(kBrandTag) + "Decision" + text(u"決策訊號更新", u"决策讯号更新") });
    out.append({ frametype::kPlainAlert, text(u"今日盤後資料已更新", u"今日盘后资料已更新") });
    if (codes.size() > 1)
        out.append({ frametype::kAlerts, spokenAlert(codes.at(1), false) });
    return out;
}

QByteArray SimAnnouncements::noticeConfiguration(const QByteArray& address) const
{
    return "3;" + QByteArray(kBrandTag) + "_BROWSERPOPUP " + address + ';';
}

} // namespace vxap::sim

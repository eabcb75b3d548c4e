/*
 * Turns queued alert text into a page that plays it as sound. parseSpokenAlert accepts only marked
 * alerts and splits them into code and message. speechPage prefers a text-to-speech address fed
 * the URL-encoded message and falls back to a sound address fed a query that soundQuery builds
 * from the alert's kind. Both paths wrap the final address in the small XHTML page that
 * soundPlayerPage builds.
 */
#include "feed/core/AlertText.h"

#include "foundation/EditionText.h"
#include "foundation/TextHelpers.h"

namespace vxap {

std::optional<SpokenAlert> parseSpokenAlert(const QByteArray& queued)
{
    // Only text whose first byte is the mark counts; every leading byte below 32 is then skipped.
    if (queued.isEmpty() || queued.at(0) != kSpokenAlertMark)
        return std::nullopt;
    qsizetype start = 0;
    while (start < queued.size() && quint8(queued.at(start)) < 32)
        ++start;
    SpokenAlert alert;
    alert.text = queued.mid(start);
    const qsizetype blank = alert.text.indexOf(' ');
    // The code is the text up to the first blank and the message is the rest; with no blank the
    // whole text is the code and the message is empty.
    alert.code = blank < 0 ? alert.text : alert.text.left(blank);
    alert.message = blank < 0 ? QByteArray() : alert.text.mid(blank + 1);
    return alert;
}

std::optional<QByteArray> soundQuery(const QByteArray& text)
{
    struct Kind {
        const char* traditional;
        const char* simplified;
        const char* type;
    };
    static constexpr Kind kinds[] = {
        { "買進", "买进", "Buy" },
        { "賣出", "卖出", "Sell" },
        { "頭部", "头部", "Head" },
        { "底部", "底部", "Fundus" },
    };
    // Kinds are tried in table order, and the first whose wording in the edition's characters
    // appears anywhere in the text decides the type; the code is the text's first six bytes,
    // URL-encoded.
    for (const Kind& kind : kinds) {
        if (text.contains(editionBytes(kind.traditional, kind.simplified)))
            return QByteArray("code=") + UrlEncode(text.left(6)).value_or(QByteArray()) + "&type=" + kind.type;
    }
    return std::nullopt;
}

QString soundPlayerPage(const QString& source)
{
    // bgsound is what the service's pages were written for; the audio
    // element is what current browser engines play.
    // The attributes are single-quoted: escape that quote as well.
    const QString src = source.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/></head>"
                          "<body onunload='Player.stop()'>"
                          "<bgsound src='%1' loop='1' autostart='true'/>"
                          "<audio id='Player' src='%1' autoplay='autoplay'></audio>"
                          "<script>var p=document.getElementById('Player');p.stop=function(){p.pause();};</script>"
                          "</body></html>")
        .arg(src);
}

std::optional<QString> speechPage(
    const QByteArray& ttsAddress, const QByteArray& soundAddress, const SpokenAlert& alert)
{
    // A text-to-speech address wins; the sound address is used only when it is empty.
    if (!ttsAddress.isEmpty()) {
        const std::optional<QByteArray> encoded = UrlEncode(fromWire(alert.message).toUtf8());
        // A failed encoding, or one of 10 bytes or fewer, plays nothing.
        if (!encoded || encoded->size() <= 10)
            return std::nullopt;
        return soundPlayerPage(QString::fromLatin1(ttsAddress + *encoded));
    }
    if (!soundAddress.isEmpty()) {
        const std::optional<QByteArray> query = soundQuery(alert.text);
        if (!query)
            return std::nullopt;
        return soundPlayerPage(QString::fromLatin1(soundAddress + *query));
    }
    return std::nullopt;
}

} // namespace vxap

#pragma once
// What the alert dialog makes of a queued text: spoken alerts (first byte
// ESC) name a stock code and carry the message to show and read aloud, and
// the page that plays them through the service's text-to-speech or sound
// address.

#include <QByteArray>
#include <QString>

#include <optional>

namespace vxap {

inline constexpr char kSpokenAlertMark = 27;

struct SpokenAlert {
    QByteArray text; // after the leading control characters: code, blank, message
    QByteArray code; // the first blank-separated token
    QByteArray message; // the rest after the code; shown instead of the queued text
};

// nullopt unless the text starts with ESC.
std::optional<SpokenAlert> parseSpokenAlert(const QByteArray& queued);

// The sound query for a spoken alert: "code=" + its first 6 characters and
// "&type=Buy", "Sell", "Head" or "Fundus" by the words of the text (in the
// edition's code page); nullopt when none of the words is in it.
std::optional<QByteArray> soundQuery(const QByteArray& text);

// The page loaded into the hidden sound player: the text-to-speech address
// with the message (UTF-8, URL-encoded), or else the sound address with
// soundQuery(); nullopt when there is nothing to play.
std::optional<QString> speechPage(
    const QByteArray& ttsAddress, const QByteArray& soundAddress, const SpokenAlert& alert);

// The player page around one sound address.
QString soundPlayerPage(const QString& source);

} // namespace vxap

// Arbitrary bytes as the payloads of the status-bar scrolling texts (type
// 104) and as queued alert texts: the scrolling parser and handler, the
// spoken-alert split, the sound query and the player page.

#include "feed/core/AlertText.h"
#include "feed/core/DataFiles.h"
#include "feed/core/ScrollingMessages.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Payloads arrive zero-terminated in a larger buffer; the parser must
    // stop at the length either way.
    vxap::parseScrollingMessage(bytes.constData(), int(bytes.size()));
    static vxap::DataFiles files;
    static vxap::ScrollingMessages messages(&files);
    messages.handle(bytes.constData(), int(bytes.size()));

    if (const std::optional<vxap::SpokenAlert> alert = vxap::parseSpokenAlert(bytes)) {
        vxap::soundQuery(alert->text);
        vxap::speechPage("http://tts.example/s?t=", {}, *alert);
        vxap::speechPage({}, "http://snd.example/p?", *alert);
    }
    return 0;
}

/*
 * Turns type 104 payloads into a numbered text and keeps the latest text for numbers 0 and 1,
 * emitting textChanged for each one taken. attach registers a route whose file-name function runs
 * the same parse to pick the save file, and whose handler calls handle. replayOffline feeds the
 * saved files back through handle, so live and offline texts take the same path.
 */
#include "feed/core/ScrollingMessages.h"

#include "feed/core/DataFiles.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/FrameTypes.h"

namespace vxap {

std::optional<ScrollingMessage> parseScrollingMessage(const char* payload, int length)
{
    if (!payload || length <= 0)
        return std::nullopt;
    // The view stops at the first zero byte, so anything after a terminator inside length is
    // ignored.
    const QByteArrayView bytes(payload, static_cast<qsizetype>(qstrnlen(payload, static_cast<size_t>(length))));
    const qsizetype semicolon = bytes.indexOf(';');
    // A ';' at position 0 means there is no number, and one beyond 9 rejects numbers of more than
    // nine characters. For "1;Hello;x" the semicolon is at 1, the number is 1 and the text is
    // "Hello".
    if (semicolon <= 0 || semicolon > 9)
        return std::nullopt;
    bool ok = false;
    // toInt fails on non-digits such as "a;", which gives nullopt.
    const int number = bytes.first(semicolon).toByteArray().toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QByteArrayView rest = bytes.sliced(semicolon + 1);
    const qsizetype end = rest.indexOf(';');
    // Without a second ';' the text runs to the end of the view.
    return ScrollingMessage { number, (end < 0 ? rest : rest.first(end)).toByteArray() };
}

ScrollingMessages::ScrollingMessages(DataFiles* files, QObject* parent)
    : QObject(parent)
    , m_files(files)
{
}

QString ScrollingMessages::fileName(int number)
{
    return DataFiles::editionName(
        number == 0 ? QStringLiteral("RollWeightMessage.dat") : QStringLiteral("RollMessage.dat"));
}

void ScrollingMessages::attach(MessageDispatcher* dispatcher)
{
    m_dispatcher = dispatcher;
    dispatcher->setRoute(frametype::kScrollingMessages,
        { MessageDispatcher::Decompression::Required,
            [](const char* p, int n) -> QString {
                const auto message = parseScrollingMessage(p, n);
                // Numbers other than 0 and 1 get an empty file name, just as handle ignores them.
                return message && (message->number == 0 || message->number == 1) ? fileName(message->number)
                                                                                 : QString();
            },
            [this](char* p, int n) { handle(p, n); } });
}

bool ScrollingMessages::handle(const char* payload, int length)
{
    const std::optional<ScrollingMessage> message = parseScrollingMessage(payload, length);
    if (!message || (message->number != 0 && message->number != 1))
        return false;
    // Only 0 or 1 reach this line, so at() stays inside the two-element array.
    m_texts.at(std::size_t(message->number)) = message->text;
    Q_EMIT textChanged(message->number);
    return true;
}

void ScrollingMessages::replayOffline()
{
    // A file that readWhole cannot return is skipped, and the other is still replayed.
    for (int number : { 0, 1 }) {
        if (const std::optional<QByteArray> bytes = m_files->readWhole(fileName(number)))
            handle(bytes->constData(), int(bytes->size()));
    }
}

} // namespace vxap

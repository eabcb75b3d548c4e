#pragma once
// The two scrolling texts of the status bars (message type 104): text 0 for
// the weight strip line, text 1 for the message line. Each is saved to its
// own file while saving is on and read back when replaying offline.

#include <QByteArray>
#include <QObject>

#include <array>
#include <optional>

namespace vxap {

class DataFiles;
class MessageDispatcher;

struct ScrollingMessage {
    int number = -1;
    QByteArray text;
};

// "<number>;<text>;…": nullopt without a number and ';'. The text runs to the
// next ';' (or the end).
std::optional<ScrollingMessage> parseScrollingMessage(const char* payload, int length);

class ScrollingMessages : public QObject {
    Q_OBJECT
public:
    explicit ScrollingMessages(DataFiles* files, QObject* parent = nullptr);

    // Registers the type 104 route (saving through the dispatcher).
    void attach(MessageDispatcher* dispatcher);
    // Handles one payload; returns whether a text changed.
    bool handle(const char* payload, int length);
    // Offline: both saved files, weight line first.
    void replayOffline();

    QByteArray text(int number) const { return m_texts.at(std::size_t(number & 1)); }
    static QString fileName(int number);

Q_SIGNALS:
    void textChanged(int number);

private:
    DataFiles* m_files;
    MessageDispatcher* m_dispatcher = nullptr;
    std::array<QByteArray, 2> m_texts;
};

} // namespace vxap

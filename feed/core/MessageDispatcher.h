#pragma once
// Decides per message type whether a frame's payload is decompressed, saved
// and handled by the main window's collaborators or broadcast to the
// analysis windows. Handlers are registered by the parts that own the
// types; unregistered types are ignored.

#include "feed/core/FeedConnection.h"
#include "foundation/W_LZO1X_Compressor.h"
#include "platform/AppMessage.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace vxap {

class AnalysisWindows;

// wParam of message 1027 and 1028..1031: the payload, valid only while the
// synchronous send runs. Its length is the whole length: 1027 carries only
// the low 16 bits of it in lParam, too few for payloads of 64 KiB or more.
struct BroadcastPayload {
    const char* data;
    int length;
};

class MessageDispatcher : public FeedConnection::FrameHandler {
public:
    enum class Decompression {
        None, // the payload is used as received
        Required, // a payload that fails to decompress is dropped
        KeepOnFailure // the handler is called with length -1 when it fails
    };
    using Handler = std::function<void(char* payload, int length)>;
    using SaveName = std::function<QString(const char* payload, int length)>;
    using Saver = std::function<void(const QString& name, const char* bytes, int length)>;

    struct Route {
        Decompression decompression = Decompression::Required;
        SaveName saveName; // when set and saving is on, the payload is saved first
        Handler handler;
    };

    explicit MessageDispatcher(AnalysisWindows* windows);
    ~MessageDispatcher() override;

    void setRoute(quint8 type, Route route);
    void removeRoute(quint8 type);
    // Type 200: the payload starts with a decimal number and ';'.
    void setSubRoute(int number, Handler handler);

    void setSaveInfo(bool on) { m_saveInfo = on; }
    bool saveInfo() const { return m_saveInfo; }
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    void setClientVersion(double version) { m_clientVersion = version; }
    // Saves bytes under name when saving is on (handlers that save their own files).
    void saveIfEnabled(const QString& name, const QByteArray& bytes) const
    {
        if (m_saveInfo && m_saver)
            m_saver(name, bytes.constData(), int(bytes.size()));
    }

    void dispatchFrame(quint8 type, char* payload, int length) override;

    // Decompresses in place (payload holds kPayloadCapacity + 1 bytes).
    int decompress(char* payload, int length);

private:
    void broadcast1027(const char* payload, int length, int code);
    void broadcastView(int message, const char* payload, int length);
    void subDispatch(char* payload, int length);

    AnalysisWindows* m_windows;
    std::unique_ptr<W_LZO1X_Compressor> m_lzo;
    QHash<int, Route> m_routes;
    QHash<int, Handler> m_subRoutes;
    Saver m_saver;
    bool m_saveInfo = false;
    double m_clientVersion;
};

} // namespace vxap

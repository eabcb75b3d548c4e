#pragma once
// The browser control of the dialogs and pop-ups. WebPageHost is what a
// dialog needs from it; WebView is the real one over Qt WebEngine, created
// on first use so that windows which never show a page never start the
// browser engine. Failures (no network, no engine, a page that does not
// load) are silent, as a hidden sound player's should be.
//
// Addresses come from the service: only http, https and about:blank are
// loaded, never local files or other schemes.

#include <QPointer>

#include <QString>
#include <QUrl>
#include <functional>

class QWebEngineView;
class QWidget;

namespace vxap {

class WebPageHost {
public:
    virtual ~WebPageHost() = default;
    // A page given as text; base is the address relative links resolve to.
    virtual void showHtml(const QString& html, const QUrl& base) = 0;
    // False when the address is not one we load.
    virtual bool showUrl(const QUrl& address) = 0;
    // "about:blank": stops whatever the page plays.
    virtual void unload() = 0;
};

bool isLoadableAddress(const QUrl& address);

class WebView : public WebPageHost {
public:
    // The control is created inside parent (hidden unless visible is set).
    explicit WebView(QWidget* parent, bool visible = false);
    ~WebView() override;

    void showHtml(const QString& html, const QUrl& base) override;
    bool showUrl(const QUrl& address) override;
    void unload() override;

    // The control once created (for layouts); null before the first page.
    QWidget* widget() const;
    void setVisible(bool visible);
    // Told of every finished load (true when it succeeded).
    void setLoadObserver(std::function<void(bool)> observer) { m_observer = std::move(observer); }

private:
    QWebEngineView* view();

    QPointer<QWidget> m_parent;
    QPointer<QWebEngineView> m_view;
    bool m_visible;
    std::function<void(bool)> m_observer;
    QMetaObject::Connection m_loadConnection;
};

// Call before QApplication is created: WebEngine shares its OpenGL contexts,
// and as root Chromium runs only without its sandbox.
void prepareWebEngine();

} // namespace vxap

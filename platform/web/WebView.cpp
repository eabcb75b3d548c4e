/*
 * Wraps one lazily created QWebEngineView: every show call goes through view(), which builds the
 * control inside the parent on first use and forwards each finished load to the observer.
 * isLoadableAddress gates both showUrl and the base of showHtml, and prepareWebEngine adjusts
 * process settings before the application starts.
 */
#include "platform/web/WebView.h"

#include <QCoreApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace vxap {

bool isLoadableAddress(const QUrl& address)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !address.host().isEmpty();
    return address == QUrl(QStringLiteral("about:blank"));
}

void prepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Only an empty or unset variable is replaced, so a value the user set stays.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebView::WebView(QWidget* parent, bool visible)
    : m_parent(parent)
    , m_visible(visible)
{
}

WebView::~WebView()
{
    // The control belongs to its parent widget and may outlive this wrapper.
    QObject::disconnect(m_loadConnection);
}

QWebEngineView* WebView::view()
{
    // m_parent is a QPointer: once the parent is destroyed, no control is created and callers get
    // null.
    if (!m_view && m_parent) {
        m_view = new QWebEngineView(m_parent);
        // One profile for all controls; sounds of alerts play without a click.
        m_view->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        m_view->setVisible(m_visible);
        // The view is the connection's context, so the connection ends with the view; the
        // destructor ends it sooner, because the lambda uses this.
        m_loadConnection = QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (m_observer)
                m_observer(ok);
        });
    }
    return m_view;
}

QWidget* WebView::widget() const
{
    return m_view;
}

void WebView::setVisible(bool visible)
{
    m_visible = visible;
    if (m_view)
        m_view->setVisible(visible);
}

void WebView::showHtml(const QString& html, const QUrl& base)
{
    if (QWebEngineView* v = view())
        v->setHtml(html, isLoadableAddress(base) ? base : QUrl());
}

bool WebView::showUrl(const QUrl& address)
{
    if (!isLoadableAddress(address))
        return false;
    if (QWebEngineView* v = view())
        v->load(address);
    return true;
}

void WebView::unload()
{
    // Nothing was ever shown: nothing to stop.
    if (m_view)
        m_view->load(QUrl(QStringLiteral("about:blank")));
}

} // namespace vxap

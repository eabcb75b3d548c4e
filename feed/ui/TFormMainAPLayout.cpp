// The main window's layout: the document area, the weight panel and the bar
// that sizes it, the news bar, the status bars and the start-up notice, and
// the arrangement of the analysis windows.

#include "feed/ui/MainMenu.h"
#include "feed/ui/PanelSplitter.h"
#include "feed/ui/StatusPanels.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/WeightStripPanel.h"
#include "foundation/C_REGISTER.h"
#include "platform/AppMessage.h"
#include "platform/Colors.h"
#include "platform/web/WebView.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace vxap {

namespace {
constexpr std::uint32_t kBackgroundColor = 0x6464C8;
// The weight panel's fixed height in pixels. The panel is drawn in white on black.
constexpr int kWeightPanelHeight = 130;
constexpr int kNewsBarHeight = 24;
// A window lower than this hides the weight panel whatever the menu says (see layoutPass).
constexpr int kWeightHideHeight = 500;
constexpr int kConnectionPanelWidth = 260;
constexpr int kProgressPanelWidth = 120;
} // namespace

// Every part is a child of m_client and sits in one column, with the document area taking all
// spare height. The weight panel starts below its sizing bar.
void TFormMainAP::buildLayout()
{
    m_client = new QWidget(this);
    auto* column = new QVBoxLayout(m_client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_mdi = new QMdiArea(m_client);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(colorFromTColor(kBackgroundColor));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_splitter = new PanelSplitter(m_client);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));

    m_weightPanel = new QFrame(m_client);
    m_weightPanel->setObjectName(QStringLiteral("PanelWeight"));
    m_weightPanel->setFrameShape(QFrame::StyledPanel);
    m_weightPanel->setFixedHeight(kWeightPanelHeight);
    m_weightPanel->setAutoFillBackground(true);
    QPalette weightPalette = m_weightPanel->palette();
    weightPalette.setColor(QPalette::Window, Qt::black);
    weightPalette.setColor(QPalette::WindowText, Qt::white);
    m_weightPanel->setPalette(weightPalette);
    auto* weightLayout = new QVBoxLayout(m_weightPanel);
    m_weightCaption = new QLabel(m_weightPanel);
    m_weightCaption->setAlignment(Qt::AlignCenter);
    weightLayout->addWidget(m_weightCaption);
    m_weightStrip = new WeightStripPanel(m_weightPanel);
    weightLayout->addWidget(m_weightStrip, 1);
    // The bar sizes the weight panel. The second argument is true while the panel lies below the
    // bar, matching placeWeightPanel's !top.
    m_splitter->setTarget(m_weightPanel, true);

    m_newsBar = new QFrame(m_client);
    m_newsBar->setObjectName(QStringLiteral("PanelNews"));
    m_newsBar->setFixedHeight(kNewsBarHeight);
    m_newsBar->hide(); // shown when the service gives a news address

    m_statusScroll = new StatusPanels(m_client);
    m_statusScroll->setObjectName(QStringLiteral("StatusBarScrollMsg"));
    m_statusScroll->addPanel(0);
    m_statusScroll->addPanel(0);

    m_statusMsg = new StatusPanels(m_client);
    m_statusMsg->setObjectName(QStringLiteral("StatusBarMsg"));
    // Panel 0 paints the connection text in black on white, inset 3 px on the left and 2 px on the
    // right.
    m_statusMsg->addPanel(kConnectionPanelWidth, [this](QPainter& p, const QRect& r) {
        p.fillRect(r, Qt::white);
        p.setPen(Qt::black);
        p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, m_connectionText);
    });
    m_statusMsg->addPanel(kProgressPanelWidth, [this](QPainter& p, const QRect& r) {
        p.fillRect(r, Qt::white);
        // The bar is drawn only while a frame length is known and not all of it has been counted.
        // For example, count 4 of length 10 gives fraction 0.5, so about half the panel turns
        // blue; it is at least 1 px and never wider than the panel. Once the count reaches the
        // length, the panel is plain white.
        if (m_frameLength > 0 && m_payloadCount < m_frameLength) {
            const double fraction = double(m_payloadCount + 1) / double(m_frameLength);
            const int w = std::max(1, int(r.width() * fraction));
            p.fillRect(QRect(r.left(), r.top(), std::min(w, r.width()), r.height()), Qt::blue);
        }
    });
    m_statusMsg->addPanel(0);

    // From the bottom: the status bars, the news bar, the weight panel and
    // the bar that sizes it, then the document area.
    column->addWidget(m_mdi, 1);
    column->addWidget(m_splitter);
    column->addWidget(m_weightPanel);
    column->addWidget(m_newsBar);
    column->addWidget(m_statusScroll);
    column->addWidget(m_statusMsg);

    // The start-up notice is a child of the document area, so it floats over the analysis windows.
    // showStartupPanel and resizeEvent centre it there.
    m_startupPanel = new QLabel(m_mdi);
    m_startupPanel->setObjectName(QStringLiteral("PanelStart"));
    m_startupPanel->setAlignment(Qt::AlignCenter);
    m_startupPanel->setFrameShape(QFrame::Panel);
    m_startupPanel->setAutoFillBackground(true);
    m_startupPanel->hide();

    setCentralWidget(m_client);
}

void TFormMainAP::layoutPass()
{
    // For example, a window 480 px high always hides the panel; one 600 px high shows it unless
    // MenuCloseWeight is checked. Nothing is written to the settings here.
    if (height() < kWeightHideHeight)
        setWeightVisible(false);
    else
        setWeightVisible(!m_menu->action(QStringLiteral("MenuCloseWeight"))->isChecked());
}

void TFormMainAP::setWeightVisible(bool visible)
{
    m_weightPanel->setVisible(visible);
    m_splitter->setVisible(visible);
    // The last visibility chosen; toggleCloseWeight stores its setting from this.
    m_splitterVisible = visible;
}

void TFormMainAP::toggleCloseWeight()
{
    // The item toggles itself; hide or show to match.
    const bool closed = m_menu->action(QStringLiteral("MenuCloseWeight"))->isChecked();
    setWeightVisible(!closed);
    // Written to the default section: "1" means closed and "0" means open.
    WriteSetting(
        QString(), QStringLiteral("WeightIndexClose"), m_splitterVisible ? QStringLiteral("0") : QStringLiteral("1"));
}

void TFormMainAP::toggleWeightPosition()
{
    QAction* closeItem = m_menu->action(QStringLiteral("MenuCloseWeight"));
    // Moving the panel reopens it if it was closed. The item is unchecked and toggleCloseWeight
    // run, so the stored setting says open as well.
    if (closeItem->isChecked()) {
        closeItem->setChecked(false);
        toggleCloseWeight();
    }
    const bool top = m_menu->action(QStringLiteral("MenuWeightPosition"))->isChecked();
    // The bar is hidden during the move and shown again only if the panel is visible, which it may
    // not be when the window is too low.
    m_splitter->hide();
    placeWeightPanel(top);
    m_splitter->setVisible(m_weightPanel->isVisible());
}

void TFormMainAP::placeWeightPanel(bool top)
{
    auto* column = static_cast<QVBoxLayout*>(m_client->layout());
    // Both widgets are taken out and put back around the document area's index i. For top, the
    // panel goes to i and the bar to i+1, pushing the document area to i+2. Otherwise the order is
    // document area, bar, panel.
    column->removeWidget(m_weightPanel);
    column->removeWidget(m_splitter);
    const int mdiIndex = column->indexOf(m_mdi);
    if (top) {
        column->insertWidget(mdiIndex, m_weightPanel);
        column->insertWidget(mdiIndex + 1, m_splitter);
    } else {
        column->insertWidget(mdiIndex + 1, m_splitter);
        column->insertWidget(mdiIndex + 2, m_weightPanel);
    }
    m_splitter->setTarget(m_weightPanel, !top);
}

void TFormMainAP::setNewsPageHost(std::unique_ptr<WebPageHost> host)
{
    m_newsPage = std::move(host);
    m_newsShown.clear();
}

void TFormMainAP::setNewsAddress(const QByteArray& address)
{
    m_newsAddress = address;
    showNewsPage();
}

void TFormMainAP::showNewsPage()
{
    // Addresses of up to 10 characters count as none. The page is unloaded only if one was shown,
    // then forgotten, and the bar is hidden.
    constexpr int kMinNewsAddress = 11;
    if (m_newsAddress.size() < kMinNewsAddress) {
        if (m_newsPage && !m_newsShown.isEmpty())
            m_newsPage->unload();
        m_newsShown.clear();
        m_newsBar->hide();
        return;
    }
    m_newsBar->show();
    // The built-in web view is created on the first usable address, unless setNewsPageHost already
    // supplied a host. That call also clears m_newsShown, so the next call here loads again.
    if (!m_newsPage) {
        auto view = std::make_unique<WebView>(m_newsBar, true);
        m_newsPage = std::move(view);
    }
    // The page lays itself out for the bar's width; it is asked again only
    // when that width changes.
    const QString address = QString::fromLatin1(m_newsAddress) + QStringLiteral("&Width=%1").arg(m_newsBar->width());
    if (address == m_newsShown)
        return;
    m_newsShown = address;
    m_newsPage->showUrl(QUrl(address));
    // Only the built-in WebView gets its widget fitted to the bar; any other host places itself.
    if (auto* web = dynamic_cast<WebView*>(m_newsPage.get()); web && web->widget())
        web->widget()->setGeometry(m_newsBar->rect());
}

void TFormMainAP::tileChildren(bool horizontal)
{
    const QList<QMdiSubWindow*> children = m_mdi->subWindowList();
    if (children.isEmpty())
        return;
    // Windows are restored first, so maximised or minimised ones take the new geometry too.
    for (QMdiSubWindow* child : children)
        child->showNormal();
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(children.size());
    // The viewport is split equally, and the last window takes the remainder. For example, a
    // height of 301 with 3 windows gives rows at 0, 100 and 200 with heights 100, 100 and 101.
    for (int i = 0; i < n; ++i) {
        QRect r;
        if (horizontal) {
            const int h = area.height() / n;
            r = QRect(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int w = area.width() / n;
            r = QRect(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
        children.at(i)->setGeometry(r);
    }
}

void TFormMainAP::cascadeChildren()
{
    // Restored first so that the cascade places every window, including maximised or minimised
    // ones.
    for (QMdiSubWindow* child : m_mdi->subWindowList())
        child->showNormal();
    m_mdi->cascadeSubWindows();
}

void TFormMainAP::fillWindowList()
{
    QMenu* menu = m_menu->windowMenu();
    // Entries added by an earlier fill are recognised by their windowListEntry property and
    // removed. Other items of the Window menu are left in place.
    for (QAction* a : menu->actions()) {
        if (a->property("windowListEntry").toBool())
            menu->removeAction(a), a->deleteLater();
    }
    const QList<QMdiSubWindow*> children = m_mdi->subWindowList();
    if (children.isEmpty())
        return;
    QAction* separator = menu->addSeparator();
    separator->setProperty("windowListEntry", true);
    // One checkable entry per window, with only the active one checked. Passing child as the
    // context ends the connection when that window is destroyed.
    for (QMdiSubWindow* child : children) {
        QAction* entry = menu->addAction(child->windowTitle());
        entry->setProperty("windowListEntry", true);
        entry->setCheckable(true);
        entry->setChecked(child == m_mdi->activeSubWindow());
        connect(entry, &QAction::triggered, child, [this, child] { m_mdi->setActiveSubWindow(child); });
    }
}

void TFormMainAP::showStartupPanel()
{
    // Sized to its text, then centred in the document area and raised above the analysis windows.
    m_startupPanel->adjustSize();
    m_startupPanel->move(
        (m_mdi->width() - m_startupPanel->width()) / 2, (m_mdi->height() - m_startupPanel->height()) / 2);
    m_startupPanel->show();
    m_startupPanel->raise();
}

void TFormMainAP::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The news bar shows only with a usable news address.
    showNewsPage();
    // A visible start-up notice is re-centred for the new size.
    if (m_startupPanel->isVisible()) {
        m_startupPanel->adjustSize();
        m_startupPanel->move(
            (m_mdi->width() - m_startupPanel->width()) / 2, (m_mdi->height() - m_startupPanel->height()) / 2);
    }
    // The layout pass is posted rather than run now, so it happens after the resize has settled.
    postAppMessage(this, msg::kLayout);
}

} // namespace vxap

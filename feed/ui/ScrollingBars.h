#pragma once
// The scrolling texts of the status bars: three effects, each painting into
// a canvas of its own that its panel shows. StatusBarScrollMsg panel 1 runs
// text 1 to the left, panel 0 rolls text 0 up and down, and the free part of
// StatusBarMsg panel 2 runs text 0 to the left. Hovering over the scroll bar
// holds its message line; a press on it asks the active analysis windows to
// show the message page (1044).

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

namespace vxap {

class AnalysisWindows;
class C_IMAGE_EFFECT;
class ScrollingMessages;
class StatusPanels;

class ScrollingBars : public QObject {
    Q_OBJECT
public:
    ScrollingBars(StatusPanels* scrollBar, StatusPanels* messageBar, ScrollingMessages* texts, AnalysisWindows* windows,
        QObject* parent = nullptr);
    ~ScrollingBars() override;

    // The text written in blue at the right end of StatusBarMsg panel 2.
    void setStatusText(const QString& text);
    QString statusText() const { return m_statusText; }

    // Off: the texts stand still (the window is minimised); on: those with
    // a text move again.
    void setRunning(bool on);

    C_IMAGE_EFFECT* effect(int index) const { return m_effects.at(std::size_t(index)).get(); }
    const QImage& canvas(int index) const { return m_canvases.at(std::size_t(index)); }

private:
    struct Place {
        StatusPanels* bar;
        int panel;
        int text;
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    QRect effectArea(int index) const;
    void fitCanvas(int index);
    void applyText(int index);
    void paintPanel(int index, QPainter& painter, const QRect& rect);

    std::array<Place, 3> m_places;
    std::array<QImage, 3> m_canvases;
    std::array<std::unique_ptr<C_IMAGE_EFFECT>, 3> m_effects;
    ScrollingMessages* m_texts;
    AnalysisWindows* m_windows;
    QString m_statusText;
    int m_statusTextWidth = 0;
    bool m_running = true;
};

} // namespace vxap

#pragma once
// The main window's weight-index strip in its panel: the two images
// (ImageWeight left, its width set by the splitter between them, and
// ImageWeight1), the arrows UpDownWeight that change how many slots are
// spread across the plots, and the strip engine that draws into the images.

#include <QImage>
#include <QWidget>

#include <memory>

class QSplitter;

namespace vxap {

class C_WEIGHT_INDEX;
class MessageDispatcher;

class WeightStripPanel : public QWidget {
    Q_OBJECT

public:
    explicit WeightStripPanel(QWidget* parent = nullptr);
    ~WeightStripPanel() override;

    // Makes the strip (once); payloads before this are dropped.
    void createStrip(bool simplifiedEdition, const QString& workFolder);
    // Saves the strip when saving is on and frees it.
    void destroyStrip();
    C_WEIGHT_INDEX* strip() const { return m_strip.get(); }
    void setSaveInfo(bool on);

    // Message type 13: shows the images and hands the strip the payload.
    void takePayload(const char* payload, int length);
    // Offline: the strip's saved points.
    void loadSaved();

    const QImage& image(int plot) const { return m_images[plot == 0 ? 0 : 1]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();

    QSplitter* m_splitter = nullptr;
    QWidget* m_views[2] {};
    QImage m_images[2];
    std::unique_ptr<C_WEIGHT_INDEX> m_strip;
    bool m_saveInfo = false;
};

} // namespace vxap

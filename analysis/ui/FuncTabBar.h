#pragma once
// The tab headers of PageControlFunc, drawn by the window: the active tab
// bold on orange with its caption 3 pixels in, the others on pale yellow,
// the announcement tab (tab data true) on a deeper orange. Hidden tabs are
// neither drawn nor counted.

#include <QTabBar>

#include <cstdint>

namespace vxap {

class FuncTabBar : public QTabBar {
    Q_OBJECT
public:
    // 0xBBGGRR.
    static constexpr std::uint32_t kActiveColor = 0x009BE6;
    static constexpr std::uint32_t kTabColor = 0x80FFFF;
    static constexpr std::uint32_t kAnnouncementColor = 0x409FFF;
    static constexpr int kCaptionInset = 3;

    explicit FuncTabBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Room for the bold caption whichever tab is active.
    QSize tabSizeHint(int index) const override;
};

} // namespace vxap

#pragma once
// StringGridQuote: the widget of the quote tab. It owns no data of its own:
// it shows the image its C_QUOTE engine draws, tells the engine about its
// size (SetupColumns), its scroll position (SetTopRow, SetLeftCol) and the
// selection, and reports what the window has to act on.
//
// The engine marks what payloads changed; the view draws it on the next
// tick of its frame clock (FrameClock), which runs only while the engine has
// marked cells or flashes, and only while the view is shown.
//
// Keys: Up, Down, Page Up, Page Down, Home and End move the selected row
// (scrolling it into view), Left and Right the current column, Return and
// Enter open the selected row. Space is not taken: the window toggles the
// change display and hands the key to the engine (C_QUOTE::HandleKey).

#include "analysis/core/FrameClock.h"

#include <QAbstractScrollArea>
#include <QPointer>

namespace vxap {

class C_QUOTE;

class QuoteGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The engine is not owned and must outlive the view.
    explicit QuoteGridView(C_QUOTE* engine, QWidget* parent = nullptr);
    ~QuoteGridView() override;

    C_QUOTE* engine() const { return m_engine; }
    // The window's frame clock (not owned); the view has its own until then.
    void setFrameClock(FrameClock* clock);
    FrameClock* frameClock() const { return m_clock; }
    // Scrolls so that the grid row is the top row (the window's "first row").
    void scrollToTopRow(int gridRow);
    // Selects a grid row and scrolls it into view.
    void selectRow(int gridRow);
    // After the engine's list or columns changed: scroll ranges and hint.
    void syncWithEngine();

Q_SIGNALS:
    // The rows shown changed (scrolling): ask for the engine's VisibleCodes().
    void topRowChanged(int topRow);
    // More rows fit after a resize; the engine's request flag is set.
    void requestFlagRaised();
    // The selected grid row changed (click or keys).
    void selectionChanged(int gridRow);
    // Double click, Return or Enter on a data row.
    void rowActivated(int gridRow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateScrollBars();
    void updateHint();
    void setSelection(int gridRow, bool scrollIntoView);
    bool frameStep();
    void requestFrame();

    C_QUOTE* m_engine;
    QPointer<FrameClock> m_clock;
    int m_stepId = 0;
    bool m_syncing = false;
};

} // namespace vxap

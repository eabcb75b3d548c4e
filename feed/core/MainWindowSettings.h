#pragma once
// The main window's stored values: read once at start-up, written at close.
// Kept apart from the window so the rules can be checked without widgets.

#include <QString>

#include <optional>

namespace vxap {

inline constexpr int kMinimumMainWidth = 600;
inline constexpr int kMinimumMainHeight = 390;

struct MainWindowSettings {
    int serverIndex = 1; // "ServerCount" modulo 4
    bool weightClosed = true; // "WeightIndexClose" absent or not "0"
    std::optional<int> width; // "Width", at least 600
    std::optional<int> height; // "Height", at least 390
    bool maximized = true; // "WindowState" absent or "wsMaximized"
    int activeWindows = 1; // "ActiveWindows", at least 1
    bool showQuoteInList = true; // "CommonStockListShowQuote" absent or "1"
    bool stockNameRight = false; // "StockNameRight" "1"
    bool singleClick = false; // "SingleClick" "1"
    bool saveInfo = false; // "SaveInfo" "1"

    // Reads the root key; also writes "Version" when it is absent.
    static MainWindowSettings load();
};

// The leading decimal number of a stored text, 0 when there is none (the way
// the values have always been read).
int storedInt(const QString& text);

// Saves the close-time values of the main window.
struct MainWindowCloseState {
    bool maximized = true;
    int width = 0;
    int height = 0;
    int activeWindows = 1;
    bool saveInfo = false;
};
void saveMainWindowState(const MainWindowCloseState& state);

// Makes the stored work folder ("NewWorkDir", written with the edition's
// default when absent or empty) the current directory, creating it when it
// cannot be entered. Returns the folder in force.
QString enterWorkFolder(bool simplifiedEdition);
QString defaultWorkFolder(bool simplifiedEdition);

} // namespace vxap

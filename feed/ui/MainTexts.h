#pragma once
// Texts of the main window in both character forms. Which form is used is
// decided by the edition or by the system language, as each caller says.

#include <QString>

namespace vxap::texts {

inline QString pick(bool simplified, const char* traditional, const char* simplifiedText)
{
    return QString::fromUtf8(simplified ? simplifiedText : traditional);
}

// By edition.
inline QString weightCaption(bool simplified) { return pick(simplified, "大盤多空趨勢線圖", "大盘多空趋势线图"); }
inline QString startupCaption(bool simplified)
{
    return pick(simplified, "初始資訊載入中,請稍後...", "初始信息载入中,请稍后...");
}

// By locale.
inline QString versionLabel(bool simplified) { return pick(simplified, "版號:", "版号:"); }
inline QString restoreWindowsQuestion(bool simplified)
{
    return pick(simplified, "是否還原上次離開時，視窗開啟數量", "是否还原上次离开时，视窗开启数量");
}
inline QString questionCaption(bool simplified) { return pick(simplified, "詢問", "询问"); }
inline QString printQuestion(bool simplified)
{
    return pick(simplified, "是否要列印目前視窗內容。", "是否要打印目前视窗内容。");
}
inline QString notConnected(bool simplified) { return pick(simplified, "未連線", "未连线"); }

}  // namespace vxap::texts

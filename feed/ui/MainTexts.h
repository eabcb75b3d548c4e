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
inline QString weightCaption(bool simplified)
{
    return pick(simplified, "大盤多空趨勢線圖", "大盘多空趋势线图");
}
inline QString startupCaption(bool simplified)
{
    return pick(simplified, "初始資訊載入中,請稍後...", "初始信息载入中,请稍后...");
}

// Saving for offline viewing failed in folder, for reason.
inline QString savingOff(bool simplified, const QString& folder, const QString& reason)
{
    return pick(simplified, "離線查看資料無法儲存於 %1 (%2)，本次連線不儲存資料。",
        "离线查看资料无法储存于 %1 (%2)，本次连线不储存资料。")
        .arg(folder, reason);
}
// An offline start without any saved data.
inline QString nothingSaved(bool simplified)
{
    return pick(simplified,
        "離線模式. 尚無儲存的資料：請先勾選『開啟離線查看功能』(主功能選單或登入視窗)，"
        "連線後查詢過的股票與功能才會儲存。",
        "离线模式. 尚无储存的资料：请先勾选‘开启离线查看功能’(主功能菜单或登录视窗)，"
        "连线后查询过的股票与功能才会储存。");
}

// By locale.
inline QString versionLabel(bool simplified)
{
    return pick(simplified, "版號:", "版号:");
}
inline QString restoreWindowsQuestion(bool simplified)
{
    return pick(simplified, "是否還原上次離開時，視窗開啟數量", "是否还原上次离开时，视窗开启数量");
}
inline QString questionCaption(bool simplified)
{
    return pick(simplified, "詢問", "询问");
}
inline QString printQuestion(bool simplified)
{
    return pick(simplified, "是否要列印目前視窗內容。", "是否要打印目前视窗内容。");
}
inline QString notConnected(bool simplified)
{
    return pick(simplified, "未連線", "未连线");
}

} // namespace vxap::texts

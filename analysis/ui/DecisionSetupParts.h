#pragma once
// Pieces the decision setup window's files share: its colours and hints,
// the locale's date separator, and the cells of its grids.

#include "platform/Colors.h"

#include <QChar>
#include <QLocale>
#include <QPalette>
#include <QTableWidget>
#include <QWidget>

#include <cstdint>

namespace vxap::decisionsetup {

inline constexpr std::uint32_t kUserDefineColor = 0x0060E0FF;
inline constexpr std::uint32_t kWizardColor = 0x0050D0EF;
inline constexpr int kGaugeWidth = 40;
inline const char* const kTodayHint = "\r\n點擊標題欄→ 擺蕩獲利排名\r\n\r\n雙擊獲利值→ 從獲利表選取策略+擺蕩\r\n";
inline const char* const kHistoryHint = "\r\n雙擊獲利值→ 從獲利表選取策略\r\n";

inline void colorBox(QWidget* box, std::uint32_t color)
{
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, colorFromTColor(color));
    p.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(p);
}

// The date separator of the user's locale: the first character of its
// short date format that is no field letter nor blank.
inline QChar dateSeparator()
{
    for (const QChar ch : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (!ch.isLetter() && !ch.isSpace())
            return ch;
    }
    return QLatin1Char('/');
}

inline QTableWidgetItem* cell(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, column, item);
    }
    return item;
}

} // namespace vxap::decisionsetup

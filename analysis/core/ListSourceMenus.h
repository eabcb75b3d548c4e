#pragma once
// The market lists as the analysis window's menus offer them: each item's
// object name, its Traditional caption and the list it shows. The toolbar's
// source buttons and the name list's context menu are built from these.

#include "analysis/core/ListSources.h"

namespace vxap {

struct ListSourceMenuItem {
    const char* name;
    const char* caption;
    ListSource source;
};

inline constexpr ListSourceMenuItem kReferenceListItems[] = {
    { "MenuKindBuyStock", "參考買進", ListSource::ReferenceBuy },
    { "MenuKindSellStock", "參考賣出", ListSource::ReferenceSell },
    { "MenuKindGainMoney", "獲利金額排名", ListSource::GainMoney },
    { "MenuKindGainPercent", "獲利比率排名", ListSource::GainPercent },
};

// PopupMenuEnergyPlus and PopupMenuEnergyMinus.
inline constexpr ListSourceMenuItem kEnergyPlusItems[] = {
    { "MenuEnergyPlusReal30", "即時力道能量前30名", ListSource::EnergyRealPlus30 },
    { "MenuEnergyPlus30", "近日力道能量前30名", ListSource::EnergyPlus30 },
    { "MenuEnergyPlus3DaysRatio", "主力能量比(3日)前段", ListSource::Energy3DaysPlus },
    { "MenuEnergyPlus6DaysRatio", "主力能量比(6日)前段", ListSource::Energy6DaysPlus },
    { "MenuMainEnergyPercentList", "主力能量比排名", ListSource::MainEnergyPercent },
};
inline constexpr ListSourceMenuItem kEnergyMinusItems[] = {
    { "MenuEnergyMinusReal30", "即時力道能量後30名", ListSource::EnergyRealMinus30 },
    { "MenuEnergyMinus30", "近日力道能量後30名", ListSource::EnergyMinus30 },
    { "MenuEnergyMinus3DaysRatio", "主力能量比(3日)後段", ListSource::Energy3DaysMinus },
    { "MenuEnergyMinus6DaysRatio", "主力能量比(6日)後段", ListSource::Energy6DaysMinus },
};

// PopupMenuSelectStock.
inline constexpr ListSourceMenuItem kSelectStockItems[] = {
    { "MenuSelEndPlus", "盤後選股(買)", ListSource::SelEndPlus },
    { "MenuSelEndMinus", "盤後選股(賣)", ListSource::SelEndMinus },
    { "MenuSelRealPlus", "即時選股(買)", ListSource::SelRealPlus },
    { "MenuSelRealMinus", "即時選股(賣)", ListSource::SelRealMinus },
    { "MenuSelRealBSPlus", "即時參考買進", ListSource::SelRealBSPlus },
    { "MenuSelRealBSMinus", "即時參考賣出", ListSource::SelRealBSMinus },
    { "MenuHeadList", "可能頭部", ListSource::HeadList },
    { "MenuFundusList", "可能底部", ListSource::FundusList },
    { "MenuOverUpList", "可能超漲", ListSource::OverUpList },
    { "MenuOverDownList", "可能超跌", ListSource::OverDownList },
    { "MenuLastedBuyList", "可能持續多方", ListSource::LastedBuyList },
    { "MenuLastedSellList", "可能持續空方", ListSource::LastedSellList },
};

// The screening results ("智能選股").
inline constexpr ListSourceMenuItem kScreeningListItem
    = { "MenuKindSerchStockShow", "智能選股", ListSource::Screening };

// PopupMenuHFUD: ranking list i is Shanghai ("MenuSH_", 0..9) or Shenzhen
// ("MenuSZ_", 10..19), each in this order.
struct RankingMenuItem {
    const char* name;
    const char* caption;
};
inline constexpr RankingMenuItem kRankingItems[] = {
    { "A_Vibration", "A股振幅" },
    { "A_Rise", "A股漲幅" },
    { "A_Fall", "A股跌幅" },
    { "B_Vibration", "B股振幅" },
    { "B_Rise", "B股漲幅" },
    { "B_Fall", "B股跌幅" },
    { "A_RiseEnergy", "A股漲勢能量" },
    { "A_FallEnergy", "A股跌勢能量" },
    { "B_RiseEnergy", "B股漲勢能量" },
    { "B_FallEnergy", "B股跌勢能量" },
};

} // namespace vxap

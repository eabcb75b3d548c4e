#pragma once
// The message types of the market-data frames, named once for the client
// and the simulated service. Types the client hands to the analysis windows
// say which payload code or window message they become there.

#include <QtGlobal>

namespace vxap::frametype {

inline constexpr quint8 kLoginReply = 0;
inline constexpr quint8 kDayBars = 2; // payload code 0
inline constexpr quint8 kStockNames = 3; // the stock table in one message
inline constexpr quint8 kEnergyDay = 4; // recent-days energy ranking
inline constexpr quint8 kHeartbeat = 5;
inline constexpr quint8 kEnergyReal = 7; // real-time energy ranking
inline constexpr quint8 kBuySellLists = 8; // reference buy and sell lists
inline constexpr quint8 kDayProfit = 9; // window message 1028
inline constexpr quint8 kGainMoney = 10; // gain ranking by amount
inline constexpr quint8 kGainPercent = 11; // gain ranking by rate
inline constexpr quint8 kWeightIndex = 13; // the main window's weight strip
inline constexpr quint8 kDayEnergy = 14; // window message 1029
inline constexpr quint8 kPickLists = 15; // after-close or real-time pick list
inline constexpr quint8 kMinuteBars = 16; // payload codes 1 and 2
inline constexpr quint8 kSecondMinuteBars = 17; // payload code 2
inline constexpr quint8 kMinuteStorage = 18; // window messages 1030 and 1031
inline constexpr quint8 kSecondMinuteStorage = 19; // window message 1031
inline constexpr quint8 kTicks = 20; // payload code 4
inline constexpr quint8 kQuotePage = 21; // payload code 5
inline constexpr quint8 kStrongWeakLists = 22; // strong/weak and reference lists
inline constexpr quint8 kUserConditionList = 26; // a list titled by the server
inline constexpr quint8 kScreeningResults = 27;
inline constexpr quint8 kUserDataBlock = 28; // the ten screening conditions and more
inline constexpr quint8 kAlerts = 29;
inline constexpr quint8 kCategorisedLists = 30; // read by the analysis windows
inline constexpr quint8 kScrollingMessages = 104;
inline constexpr quint8 kDayLive = 105; // payload code 6
inline constexpr quint8 kMinuteLive = 106; // payload codes 7 and 8
inline constexpr quint8 kSecondMinuteLive = 107; // payload code 8
inline constexpr quint8 kSmallTicks = 108; // payload code 9
inline constexpr quint8 kDayLettered = 109; // payload code 10, by lead byte
inline constexpr quint8 kQuoteUpdate = 110; // payload code 12: quotes and the name list's prices
inline constexpr quint8 kTransactions = 111; // payload code 14
inline constexpr quint8 kNumbered = 200; // a decimal number and ';' pick the handler
inline constexpr quint8 kStockPagesFields = 237;
inline constexpr quint8 kStockPagesText = 238;
inline constexpr quint8 kServerList = 239;
inline constexpr quint8 kDecisionAlert = 240;
inline constexpr quint8 kPlainAlert = 241;
inline constexpr quint8 kReferenceConditions = 252; // conditions offered for screening
inline constexpr quint8 kAccountConfig = 253;
inline constexpr quint8 kStockStates = 254;
inline constexpr quint8 kRedirect = 255;

} // namespace vxap::frametype

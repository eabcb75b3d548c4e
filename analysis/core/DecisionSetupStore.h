#pragma once
// The decision setup of each stock an analysis window has shown, kept in
// the window's settings (the decision setup window writes them) under "W<n>\DecisionSetup", one 72-byte binary
// value per stock named "<kind number>,<sub-code>".

#include "charts/DECITION_SETUP.h"
#include "feed/core/STOCK_NAME.h"

#include <QString>

namespace vxap {

QString decisionSetupKey(int windowNumber);
QString decisionSetupValueName(const STOCK_NAME& stock);
// The stored setup, or the defaults when none is stored or the value is
// not exactly 72 bytes long.
DECITION_SETUP loadDecisionSetup(int windowNumber, const STOCK_NAME& stock);
// Stores the setup's 72 bytes for the stock; false when the settings could
// not be written or the stock has no code.
bool saveDecisionSetup(int windowNumber, const STOCK_NAME& stock, const DECITION_SETUP& setup);

} // namespace vxap

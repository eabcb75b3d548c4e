/*
 * Maps a window number and a stock to a settings key and a value name, and stores the stock's
 * decision setup there as one fixed-size binary record. Loading returns the defaults when the
 * stock has no code or the stored value is missing or the wrong size, so every path returns a
 * setup.
 */
#include "analysis/core/DecisionSetupStore.h"

#include "analysis/core/ClientWindowSettings.h"
#include "foundation/C_REGISTER.h"

namespace vxap {

QString decisionSetupKey(int windowNumber)
{
    return ClientWindowSettings::keyPath(windowNumber) + QStringLiteral("\\DecisionSetup");
}

QString decisionSetupValueName(const STOCK_NAME& stock)
{
    // Example: kind 2 with sub-code text "0050" gives the value name "2,0050".
    return QStringLiteral("%1,%2").arg(stock.kind).arg(QString::fromLatin1(stock.subCodeText()));
}

DECITION_SETUP loadDecisionSetup(int windowNumber, const STOCK_NAME& stock)
{
    // A stock with an empty code has no value name of its own, so the defaults are returned
    // without reading the settings.
    if (!stock.code[0])
        return DECITION_SETUP::defaults();
    const C_REGISTER reg(decisionSetupKey(windowNumber), RegistryRoot::LocalMachine, true);
    const std::optional<QByteArray> bytes = reg.readBinary(decisionSetupValueName(stock));
    if (!bytes || bytes->size() != DECITION_SETUP::kRecordSize)
        return DECITION_SETUP::defaults();
    return DECITION_SETUP::fromBytes(bytes->constData());
}

bool saveDecisionSetup(int windowNumber, const STOCK_NAME& stock, const DECITION_SETUP& setup)
{
    if (!stock.code[0])
        return false;
    // The buffer is sized to kRecordSize, the same length loadDecisionSetup demands, so a saved
    // record reads back instead of falling to the defaults.
    QByteArray bytes(DECITION_SETUP::kRecordSize, Qt::Uninitialized);
    setup.toBytes(bytes.data());
    C_REGISTER reg(decisionSetupKey(windowNumber));
    return reg.writeBinary(decisionSetupValueName(stock), bytes);
}

} // namespace vxap

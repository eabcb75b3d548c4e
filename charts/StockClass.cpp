/*
 * Fills a StockClass from a code and a name: a code starting with 'A' is futures, a futures code
 * whose name holds the bond character is a bond future, and the numeric and warrant-like flags
 * come from classifyCode.
 */
#include "charts/StockClass.h"

#include "charts/CodeFlags.h"
#include "foundation/EditionText.h"

namespace vxap {

std::optional<StockClass> classifyStockCode(QByteArrayView code, QByteArrayView name, bool simplifiedEdition)
{
    if (simplifiedEdition)
        return std::nullopt;
    StockClass c;
    c.futures = !code.isEmpty() && code[0] == 'A';
    c.bondFuture = c.futures && name.contains(toCodePage(QStringLiteral("債"), false));
    const CodeFlags flags = classifyCode(code);
    c.numericCode = flags.numericCode;
    c.warrantLike = flags.warrantLike;
    return c;
}

} // namespace vxap

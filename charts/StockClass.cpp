#include "charts/StockClass.h"

#include "foundation/EditionText.h"

namespace vxap {

std::optional<StockClass> classifyStockCode(QByteArrayView code, QByteArrayView name, bool simplifiedEdition)
{
    if (simplifiedEdition)
        return std::nullopt;
    StockClass c;
    c.futures = !code.isEmpty() && code[0] == 'A';
    c.bondFuture = c.futures && name.contains(toCodePage(QStringLiteral("債"), false));
    c.numericCode = !code.isEmpty() && code[0] < 'A';
    c.warrantLike = code.size() >= 2 && code[0] == '0' && code[1] != '0';
    return c;
}

} // namespace vxap

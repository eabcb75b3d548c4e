#pragma once
// The classification of a chart's stock by its code and name, shared by the
// day and minute engines: futures (and bond futures among them), numeric
// codes and warrant-like codes (the last two from classifyCode, which the tick
// chart uses on its own). The Simplified edition does not classify.

#include <QByteArrayView>

#include <optional>

namespace vxap {

struct StockClass {
    bool futures = false;
    bool bondFuture = false;
    bool numericCode = false;
    bool warrantLike = false;
};

// nullopt in the Simplified edition: the flags are left as they were.
std::optional<StockClass> classifyStockCode(QByteArrayView code, QByteArrayView name, bool simplifiedEdition);

} // namespace vxap

// The minute profit load (payload code 16) on arbitrary bytes. The first
// byte picks the edition and the order mode; the rest is split at zero bytes
// into successive loads of one panel, so that continued loads meet the
// records of earlier ones.
#include "charts/C_PROFIT_MIN.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

using namespace vxap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    STOCK_NAME stock = emptyStockName();
    STOCK_NAME::setText(stock.code, STOCK_NAME::kSubCodeOffset, "2330");
    STOCK_NAME::setText(stock.subCode(), STOCK_NAME::kSubCodeSize, "2330");
    stock.kind = 3;
    stock.decimals = 2;
    stock.scale = 100;
    C_PROFIT_MIN panel((data[0] & 1) != 0);
    panel.setOrderMode((data[0] >> 1) % 3);
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    for (const QByteArray& part : input.split('\0')) {
        if (!panel.Load(part.constData(), int(part.size()), stock))
            continue;
        (void)panel.resultLine();
        (void)panel.startLine();
    }
    QImage image(64, 48, QImage::Format_RGB32);
    panel.DrawProfitChart(image);
    return 0;
}

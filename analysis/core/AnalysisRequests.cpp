/*
 * Builds the request bytes an analysis window sends for each request kind. Most kinds become a
 * short-form request of the analysis class. Each has its own code, and its body is the window
 * number plus the stock's kind and sub-code, or the code text, with ';' after each part. Kind 13
 * is instead compressed into the packed long form. fittedCodes trims a list of codes so that the
 * body fits the short form's size limit.
 */
#include "analysis/core/AnalysisRequests.h"

#include "feed/core/RequestCodec.h"

namespace vxap {

namespace {
QByteArray number(int n)
{
    return QByteArray::number(n);
}

AnalysisRequest shortOne(quint8 code, const QByteArray& body)
{
    // The flag is false because every request built here is sent in the short form.
    return { shortRequest(kAnalysisRequestClass, code, body), false };
}

// As many whole ';'-closed codes after the prefix as the short form holds.
QByteArray fittedCodes(const QByteArray& prefix, const QByteArray& codes)
{
    QByteArray body = prefix + codes;
    while (body.size() > kMaxShortBody) {
        // Searching from size - 2 skips the closing ';' and finds the one before it. Truncating
        // after that ';' drops the last whole code. For example, "3;A;B;" becomes "3;A;".
        const qsizetype cut = body.lastIndexOf(';', body.size() - 2);
        // No whole code fits after the prefix. This includes when no ';' is found at all (cut =
        // -1).
        if (cut < prefix.size())
            return prefix;
        body.truncate(cut + 1);
    }
    return body;
}
} // namespace

AnalysisRequest stockRequest(int kind, const STOCK_NAME& stock, int window, int extra)
{
    // For example, kind 2 with sub-code X gives "2,X".
    const QByteArray kindAndSub = number(stock.kind) + ',' + stock.subCodeText();
    switch (kind) {
    case 0:
        return shortOne(26, kindAndSub + ';' + number(window) + ';');
    case 3:
        return shortOne(37, kindAndSub + ';' + number(window) + ';');
    case 4:
        return shortOne(38, kindAndSub + ';' + number(window) + ';');
    case 9:
        // Kind 9 puts the window number before the stock. Kind 16 below separates its parts with
        // ',' instead of ';'.
        return shortOne(40, number(window) + ';' + kindAndSub + ';');
    case 16:
        return shortOne(42, kindAndSub + ',' + number(window) + ',' + number(extra) + ',');
    default:
        return {};
    }
}

AnalysisRequest codeRequest(int kind, const QByteArray& text, int window, int extra)
{
    switch (kind) {
    case 0:
        return shortOne(26, text + ';' + number(window) + ';');
    case 1:
    case 2:
        return shortOne(30, text + ';' + number(window) + ';' + number(extra) + ';');
    case 3:
        return shortOne(37, text + ';' + number(window) + ';');
    case 4:
        return shortOne(38, text + ';' + number(window) + ';');
    case 5:
        // The codes come each closed by ';' already.
        return shortOne(39, fittedCodes(number(window) + ';', text));
    case 9:
        return shortOne(40, number(window) + ';' + text + ';');
    case 11:
        return shortOne(129, text + ';' + number(window) + ';');
    case 13: {
        const QByteArray packed = packRequest(longRequest(kPackedRequestClass, 2, number(window) + ';' + text), true);
        // An empty result from packing means no request is sent for this kind.
        if (packed.isEmpty())
            return {};
        return { packed, true };
    }
    case 15:
        return shortOne(41, number(window) + ';' + text + ';');
    default:
        return {};
    }
}

AnalysisRequest clearContentRequest(int window)
{
    return shortOne(255, "ClearContent;" + number(window) + ';');
}

} // namespace vxap

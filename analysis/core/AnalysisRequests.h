#pragma once
// The data requests of an analysis window, as the main window sends them for
// it: by stock record (kind number and sub-code), by code text, and the
// clearing request when the window closes. Each builder returns the request
// ready for the send path (short form, class 7, unless noted), or an empty
// array for a kind that requests nothing.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>

namespace vxap {

inline constexpr quint8 kAnalysisRequestClass = 7;
inline constexpr quint8 kPackedRequestClass = 6;

struct AnalysisRequest {
    QByteArray bytes; // empty: nothing to send
    bool longForm = false; // packed long form (kind 13)
};

// SendStockRequest: kinds 0, 3, 4, 9, 16 (extra: the minute period of 16).
AnalysisRequest stockRequest(int kind, const STOCK_NAME& stock, int window, int extra = 0);
// SendCodeRequest: kinds 0, 1, 2, 3, 4, 5, 9, 11, 13, 15 (extra: the minute
// period of kinds 1 and 2). Kind 13 is packed with compression and sent in
// the long form; when packing fails nothing is sent.
AnalysisRequest codeRequest(int kind, const QByteArray& text, int window, int extra = 0);
// SendClearContent.
AnalysisRequest clearContentRequest(int window);

} // namespace vxap

#pragma once
// The named colours of the desktop's palette that the charts' texts, lines
// and marks are specified in.

#include <QRgb>

namespace vxap::namedcolor {
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kMaroon = qRgb(128, 0, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kOlive = qRgb(128, 128, 0);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kPurple = qRgb(128, 0, 128);
constexpr QRgb kTeal = qRgb(0, 128, 128);
constexpr QRgb kGray = qRgb(128, 128, 128);
constexpr QRgb kSilver = qRgb(192, 192, 192);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kFuchsia = qRgb(255, 0, 255);
constexpr QRgb kAqua = qRgb(0, 255, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);
} // namespace vxap::namedcolor

#pragma once
// The CJK font names the client asks for, mapped to fonts Debian ships, and
// the main font chosen at start-up for every window.

#include <QFont>

namespace vxap {

// 宋体, 新宋体, 細明體 and "Comic Sans MS" resolve to installed fonts.
void installFontSubstitutions();

// Simplified edition: 新宋体; Traditional edition: 細明體. Size 9, fixed pitch.
QFont editionMainFont(bool simplifiedEdition);

// The font chosen by the main window, kept for the other windows.
const QFont& mainFont();
void setMainFont(const QFont& font);

} // namespace vxap

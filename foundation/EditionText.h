#pragma once
// Wire texts stay bytes in the edition's code page: Big5 in the Traditional
// edition, GBK in the Simplified one. These helpers are the one place where
// such bytes meet QString.

#include <QByteArray>
#include <QString>

namespace vxap {

// Encodes text in the code page of the edition (Simplified: GBK).
QByteArray toCodePage(const QString& text, bool simplifiedEdition);
// Decodes bytes of the edition's code page.
QString fromCodePage(const QByteArray& bytes, bool simplifiedEdition);

// The same for the edition in force (editions()).
QByteArray toWire(const QString& text);
QString fromWire(const QByteArray& bytes);

// Picks the text of the edition in force and encodes it: the two arguments
// are UTF-8 source texts, Traditional first.
QByteArray editionBytes(const char* traditional, const char* simplified);
QString editionText(const char* traditional, const char* simplified);

} // namespace vxap

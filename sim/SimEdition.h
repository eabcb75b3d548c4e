#pragma once
// The edition the simulated service speaks to: its texts travel as Big5
// (Traditional) or GBK (Simplified) bytes.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vxap::sim {

enum class SimEdition { Simplified, Traditional };

// The text in the edition's code page.
QByteArray encodeForEdition(SimEdition edition, QStringView text);
// Bytes of the edition's code page as text.
QString decodeForEdition(SimEdition edition, const QByteArray& bytes);

// The edition's form of a text given in both forms (UTF-8 source).
inline QByteArray editionText(SimEdition edition, QStringView traditional, QStringView simplified)
{
    return encodeForEdition(edition, edition == SimEdition::Traditional ? traditional : simplified);
}

} // namespace vxap::sim

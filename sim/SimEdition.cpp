/*
 * Converts text to and from an edition's code page: Big5 for Traditional and GBK for Simplified.
 */
#include "sim/SimEdition.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vxap::sim {

QByteArray encodeForEdition(SimEdition edition, QStringView text)
{
    QStringEncoder encoder(edition == SimEdition::Traditional ? "Big5" : "GBK");
    QByteArray bytes = encoder.encode(text);
    // Any character that cannot be encoded makes the whole result empty rather than partly
    // converted.
    return encoder.hasError() ? QByteArray() : bytes;
}

QString decodeForEdition(SimEdition edition, const QByteArray& bytes)
{
    QStringDecoder decoder(edition == SimEdition::Traditional ? "Big5" : "GBK");
    return decoder.decode(bytes);
}

} // namespace vxap::sim

#include "sim/SimEdition.h"

#include <QStringEncoder>

namespace vxap::sim {

QByteArray encodeForEdition(SimEdition edition, QStringView text)
{
    QStringEncoder encoder(edition == SimEdition::Traditional ? "Big5" : "GBK");
    QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

} // namespace vxap::sim

/*
 * Converts between QString and the edition's code-page bytes with Qt's string encoder and decoder.
 * The wire helpers read editions() on every call, so they follow setEditions. editionText picks
 * one of two UTF-8 literals by edition, and editionBytes encodes it.
 */
#include "foundation/EditionText.h"

#include "foundation/Edition.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vxap {

QByteArray toCodePage(const QString& text, bool simplifiedEdition)
{
    QStringEncoder encoder(simplifiedEdition ? "GBK" : "Big5");
    return encoder.encode(text);
}

QString fromCodePage(const QByteArray& bytes, bool simplifiedEdition)
{
    QStringDecoder decoder(simplifiedEdition ? "GBK" : "Big5");
    return decoder.decode(bytes);
}

QByteArray toWire(const QString& text)
{
    return toCodePage(text, editions().simplifiedEdition);
}
QString fromWire(const QByteArray& bytes)
{
    return fromCodePage(bytes, editions().simplifiedEdition);
}

QByteArray editionBytes(const char* traditional, const char* simplified)
{
    return toWire(editionText(traditional, simplified));
}

QString editionText(const char* traditional, const char* simplified)
{
    return QString::fromUtf8(editions().simplifiedEdition ? simplified : traditional);
}

} // namespace vxap

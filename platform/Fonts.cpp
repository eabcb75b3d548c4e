/*
 * Maps the Chinese font names the client requests to installed fallbacks, builds the edition's
 * main font, and keeps one process-wide main font that setMainFont replaces and mainFont returns.
 */
#include "platform/Fonts.h"

#include <QStringList>

namespace vxap {

void installFontSubstitutions()
{
    // Each requested family gets an ordered list of fallbacks, which Qt tries in turn when the
    // family itself is not installed.
    QFont::insertSubstitutions(
        QStringLiteral("宋体"), QStringList { QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN") });
    QFont::insertSubstitutions(QStringLiteral("新宋体"),
        QStringList { QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC") });
    QFont::insertSubstitutions(QStringLiteral("細明體"),
        QStringList { QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Sans Mono CJK TC") });
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"), QStringList { QStringLiteral("DejaVu Sans") });
}

QFont editionMainFont(bool simplifiedEdition)
{
    QFont font(simplifiedEdition ? QStringLiteral("新宋体") : QStringLiteral("細明體"));
    font.setPointSize(9);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

namespace {
QFont& storedFont()
{
    // Until setMainFont runs, this holds a default-constructed QFont.
    static QFont font;
    return font;
}
} // namespace

const QFont& mainFont()
{
    return storedFont();
}
void setMainFont(const QFont& font)
{
    storedFont() = font;
}

} // namespace vxap

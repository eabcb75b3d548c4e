/*
 * Decides the process-wide edition and locale switches and keeps them in one function-local
 * static. parseEditionSwitches builds a value from the command-line words and a locale name
 * without touching that static; setEditions stores it, and editions() reads it. Until setEditions
 * is called, editions() returns the defaults, so the Simplified edition is in force.
 */
#include "foundation/Edition.h"

namespace vxap {

bool isTraditionalLocale(const QString& localeName)
{
    // Language ids 1028, 3076 and 5124 of the original platform.
    const QString name = localeName.section(QLatin1Char('.'), 0, 0).replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.compare(QLatin1String("zh_TW"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("zh_HK"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("zh_MO"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("zh_Hant_TW"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("zh_Hant_HK"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("zh_Hant_MO"), Qt::CaseInsensitive) == 0;
}

EditionSwitches parseEditionSwitches(const QStringList& arguments, const QString& localeName)
{
    EditionSwitches s;
    s.traditionalLocale = isTraditionalLocale(localeName);
    // Index 0 is skipped as the program name; a later word overrides an earlier one, so "CHINA
    // TAIWAN" ends in the Traditional edition.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word.compare(QLatin1String("CHINA"), Qt::CaseInsensitive) == 0) {
            s.simplifiedEdition = true;
        } else if (word.compare(QLatin1String("TAIWAN"), Qt::CaseInsensitive) == 0) {
            s.simplifiedEdition = false;
        } else if (word.startsWith(QLatin1String("IP:"), Qt::CaseInsensitive)) {
            // The host keeps its case; a bare "IP:" still sets hasCommandLineHost with an empty
            // host, and a repeated one keeps the last.
            s.commandLineHost = word.mid(3);
            s.hasCommandLineHost = true;
        }
    }
    return s;
}

namespace {
EditionSwitches& current()
{
    static EditionSwitches switches;
    return switches;
}
} // namespace

const EditionSwitches& editions()
{
    return current();
}
void setEditions(const EditionSwitches& switches)
{
    current() = switches;
}

} // namespace vxap

#pragma once
// The settings dialog's texts: written in Traditional form, shown in the
// edition's form.

#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"

#include <QString>

namespace vxap {

inline QString setupText(const char* traditional)
{
    const QString text = QString::fromUtf8(traditional);
    return editions().simplifiedEdition ? toSimplified(text) : text;
}

} // namespace vxap

#include "ReportFont.h"

namespace ReportFont {

QFont of(const QString &family)
{
    QFont f(family);
    if (family != FallbackFamily)
        f.setFamilies({family, FallbackFamily});
    return f;
}

} // namespace ReportFont

#pragma once
// The fonts a report prints in.
#include <QFont>
#include <QString>
#include <QStringList>

namespace ReportFont {

// The family that draws, character by character, what a template's font has no glyph for (℃, ㎡,
// ①, the rare characters of names such as 𠮷): a CJK font with wide coverage, embedded in the PDF
// like any other font drawn with.
inline const QString FallbackFamily = QStringLiteral("Noto Sans CJK SC");

// A font of the family, with the fallback family behind it.
QFont of(const QString &family);

} // namespace ReportFont

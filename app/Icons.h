#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

// The program's pictures: a coloured tile with the first character of a caption.
QIcon TileIcon(const QString &text, const QColor &colour);
QIcon AppIcon();

/*
 * Draws a 96-pixel rounded tile in the given colour with the first character of the text in bold
 * white at its centre; AppIcon is one fixed character on blue.
 */
#include "Icons.h"

#include "BaseForm.h"

#include <QPainter>
#include <QPixmap>

QIcon TileIcon(const QString &text, const QColor &colour)
{
    QPixmap pm(96, 96);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 18, 18);
    QFont f = Tfm_BaseForm::BaseFont();
    f.setPixelSize(46);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 88, 88), Qt::AlignCenter, text.left(1));
    return QIcon(pm);
}

QIcon AppIcon()
{
    return TileIcon(QStringLiteral("销"), QColor(0x2B, 0x5F, 0x9E));
}

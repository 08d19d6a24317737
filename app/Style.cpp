/*
 * Caches scroll-bar paintings. A non-transient scroll bar drawn with at most a translation is
 * painted once into a transparent pixmap at the device's pixel ratio. The pixmap is stored in
 * QPixmapCache under a key built from every option field that changes its look. Later draws with
 * the same key copy the pixmap instead of painting again.
 */
#include "Style.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOptionSlider>

void TStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // Scroll bars that fade in and out are drawn as they are.
    if (control != CC_ScrollBar || !bar || bar->rect.isEmpty() || !painter->device()
        || painter->transform().type() > QTransform::TxTranslate
        || styleHint(SH_ScrollBar_Transient, option, widget)) {
        // Anything else, including a painter that scales or rotates where a copied pixmap would
        // not match, is drawn directly by the base style.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    // The base style's address, the palette's cache key and the pixel ratio are in the key, so a
    // change of style, colours or screen draws anew.
    const QString key = QString::asprintf("nvkd-scrollbar-%p-%dx%d-%d-%x-%x-%x-%d-%d-%d-%d-%d-%d-%d-%d-%llx-%g",
                                          static_cast<const void *>(baseStyle()), bar->rect.width(), bar->rect.height(),
                                          int(bar->orientation), uint(bar->state), uint(bar->subControls),
                                          uint(bar->activeSubControls), bar->minimum, bar->maximum, bar->sliderPosition,
                                          bar->sliderValue, bar->singleStep, bar->pageStep, int(bar->upsideDown),
                                          int(bar->direction), static_cast<unsigned long long>(bar->palette.cacheKey()), ratio);
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        // The pixmap is sized in device pixels; setting the ratio makes it draw at the bar's
        // logical size.
        drawn = QPixmap(bar->rect.size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QStyleOptionSlider placed = *bar;
        // The copy is drawn at the pixmap's origin; drawPixmap then puts the result back at the
        // bar's own top-left.
        placed.rect.moveTo(0, 0);
        QPainter p(&drawn);
        QProxyStyle::drawComplexControl(control, &placed, &p, widget);
        p.end();
        // The cache may drop the entry later, in which case the next draw paints it again.
        QPixmapCache::insert(key, drawn);
    }
    painter->drawPixmap(bar->rect.topLeft(), drawn);
}

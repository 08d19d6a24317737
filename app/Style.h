#pragma once
#include <QProxyStyle>

// The program's style: the desktop's own, with each scroll bar drawn once for each look it takes
// (size, position, state, colours) and copied from then on. The style paints a scroll bar with
// gradients and half-transparent lines, which the painter fills in pieces on helper threads: the
// scroll bars took a third of a list window's first paint.
class TStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

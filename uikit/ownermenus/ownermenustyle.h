#pragma once

#include <QProxyStyle>

namespace qn {

// The style of owner-drawn menu windows: no margins beside the items, a two-pixel frame,
// items sized by the menu's own measuring, disabled items selectable. Menus of style
// oxmNormal get the base style's answers.
class TOwnerMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

} // namespace qn

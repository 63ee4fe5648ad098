#pragma once

#include "uikit/colors.h"
#include "uikit/menudraw/menutypes.h"

#include <QImage>
#include <QObject>

namespace qn {

// The background of a menu or of an item's submenu: a style, a picture and the gradient's
// start colour (the end colour is the menu colour).
class ToxMenuBack : public QObject {
    Q_OBJECT
    Q_PROPERTY(qn::TOxm::ToxmBackStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(QImage Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(uint Gradient READ Gradient WRITE SetGradient)

public:
    explicit ToxMenuBack(QObject* parent = nullptr);

    ToxmBackStyle Style() const { return m_style; }
    const QImage& Picture() const { return m_picture; }
    uint Gradient() const { return m_gradient; }
    void SetStyle(ToxmBackStyle style);
    void SetPicture(const QImage& picture);
    void SetGradient(uint color);

    void Assign(const ToxMenuBack& source);

Q_SIGNALS:
    void Changed();

private:
    ToxmBackStyle m_style = TOxm::oxmSolid;
    QImage m_picture;
    TColor m_gradient = clWhite;
};

} // namespace qn

#pragma once

#include "uikit/colors.h"
#include "uikit/ownermenus/menufont.h"
#include "uikit/menudraw/menutypes.h"

#include <QImage>
#include <QObject>

namespace qn {

// The strip at the left (vertical) or top of a menu with its own background and caption.
// AutoSize is kept but has no effect: the width stays as set.
class ToxBanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(qn::TMenuFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qn::TOxm::ToxmBackStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(QImage Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(uint Gradient READ Gradient WRITE SetGradient)
    Q_PROPERTY(qn::TOxm::T3DEffect Font3D READ Font3D WRITE SetFont3D)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Vertical READ Vertical WRITE SetVertical)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit ToxBanner(QObject* parent = nullptr);

    TMenuFont* Font() const { return m_font; }
    ToxmBackStyle Style() const { return m_style; }
    const QImage& Picture() const { return m_picture; }
    uint Color() const { return m_color; }
    uint Gradient() const { return m_gradient; }
    T3DEffect Font3D() const { return m_font3D; }
    int Width() const { return m_width; }
    bool Vertical() const { return m_vertical; }
    QString Caption() const { return m_caption; }
    bool Enabled() const { return m_enabled; }
    bool AutoSize() const { return m_autoSize; }

    // Copies the font's values; the banner keeps its own font object.
    void SetFont(TMenuFont* font);
    void SetStyle(ToxmBackStyle style);
    void SetPicture(const QImage& picture);
    void SetColor(uint color);
    void SetGradient(uint color);
    void SetFont3D(T3DEffect effect);
    // Kept as a 16-bit value.
    void SetWidth(int width);
    void SetVertical(bool vertical);
    void SetCaption(const QString& caption);
    void SetEnabled(bool enabled);
    void SetAutoSize(bool autoSize);

    void Assign(const ToxBanner& source);

Q_SIGNALS:
    void Changed();

private:
    template <typename T>
    void Set(T& field, const T& value);

    TMenuFont* m_font;
    ToxmBackStyle m_style = TOxm::oxmSolid;
    QImage m_picture;
    TColor m_color = RGBColor(0x80, 0x80, 0x80);
    TColor m_gradient = clWhite;
    T3DEffect m_font3D = TOxm::ox3Normal;
    int m_width = 17;
    bool m_vertical = false;
    QString m_caption;
    bool m_enabled = true;
    bool m_autoSize = true;
};

} // namespace qn

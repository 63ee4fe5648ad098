/*
 * Holds the colours of one gradient look and draws it. The setters call the OnChange handler only
 * when a value really changes, and SetStyle loads a numbered preset through those same setters.
 * Draw chooses a flat fill, the rounded fill or the split fill. RoundedGradientFill paints in
 * layers, first the gradient bands, then the frame lines, then the corner pixels, each layer over
 * the one before.
 */
#include "uikit/paint/drawgradientstyle.h"

#include "uikit/gradientbands.h"
#include "uikit/paint/splitgradientfill.h"

#include <QPainter>

namespace qn {

void TDrawGradientStyle::Set(TColor& field, TColor value)
{
    // Equal values return early, so repeated assignments raise no notification.
    if (field == value)
        return;
    field = value;
    Changed();
}

void TDrawGradientStyle::SetRounded(bool rounded)
{
    if (m_rounded == rounded)
        return;
    m_rounded = rounded;
    Changed();
}

void TDrawGradientStyle::Changed() const
{
    if (m_onChange)
        m_onChange();
}

void TDrawGradientStyle::Assign(const TDrawGradientStyle& source)
{
    m_border = source.m_border;
    m_to = source.m_to;
    m_from = source.m_from;
    m_mirrorTo = source.m_mirrorTo;
    m_mirrorFrom = source.m_mirrorFrom;
    // Fires even when every colour was already equal.
    Changed();
}

void TDrawGradientStyle::SetStyle(int style)
{
    // Rounding is cleared before the preset is looked up. A rounded preset then sets it again, so
    // when rounding was already on it fires two notifications.
    SetRounded(false);
    struct Preset {
        bool rounded;
        TColor border, from, to, mirrorFrom, mirrorTo;
    };
    Preset preset {};
    if (style >= 0 && style <= 3)
        preset = {false, clNone, 0xC2EEFF, clNone, clNone, clNone};
    else if (style == 4 || style == 5 || style == 14)
        preset = {true, clSilver, 0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF};
    else if (style == 6 || style == 7)
        preset = {false, clNone, clHighlight, clNone, clNone, clNone};
    else if (style == 8)
        preset = {true, 0xCEA27D, 0xFCEBDC, 0xFCDBC1, clNone, clNone};
    else if (style == 9)
        preset = {false, clGray, clBtnFace, clBtnFace, clNone, clNone};
    else if (style >= 10 && style <= 12)
        preset = {true, 0x308AC2, 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x7BEEFF};
    else if (style == 13)
        preset = {true, 0xFDDE99, 0xFDF8F1, 0xFCEFD5, clNone, clNone};
    else
        return;
    // Each setter fires only for a changed value. From the default colours, preset 5 fires six
    // notifications: one for rounding and one for each colour.
    SetRounded(preset.rounded);
    SetBorderColor(preset.border);
    SetColorFrom(preset.from);
    SetColorTo(preset.to);
    SetColorMirrorFrom(preset.mirrorFrom);
    SetColorMirrorTo(preset.mirrorTo);
}

void TDrawGradientStyle::Draw(QPainter& painter, const QRect& rect) const
{
    // Without an end colour, the start colour fills the whole rectangle even when Rounded is set.
    if (m_to == clNone) {
        painter.fillRect(rect, ColorToQColor(m_from));
    } else if (m_rounded) {
        // Corner mode 0 rounds both sides. The outer corners blend with the window colour, while
        // the inner corners and the frame use the border colour.
        RoundedGradientFill(painter, rect, m_from, m_to, m_mirrorFrom, m_mirrorTo, 0, clWindow, m_border, m_border);
    } else {
        // This copy runs its single gradient left to right only for direction 1; Draw passes 0.
        SplitGradientFill(painter, rect, {m_from, m_to, m_mirrorFrom, m_mirrorTo, m_border}, false, false);
    }
}

void RoundedGradientFill(QPainter& painter, const QRect& rect, TColor from, TColor to, TColor mirrorFrom,
    TColor mirrorTo, int cornerMode, TColor outerCorner, TColor innerCorner, TColor lineColor)
{
    // Edges as the platform counts them: right and bottom lie just outside.
    const int left = rect.left(), top = rect.top(), right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height() - 1;
    // The gradient covers every row but the last, which the bottom frame line takes. For a 20x10
    // rect at the origin, right is 20, bottom is 9 and the gradient fills rows 0 to 8.
    const QRect area(left, top, right - left, bottom - top);
    if (to == clNone) {
        painter.fillRect(area, ColorToQColor(from));
    } else if (mirrorFrom == clNone) {
        FillGradientBands(painter, from, to, false, area, 16);
    } else {
        const int middle = top + area.height() / 2;
        FillGradientBands(painter, from, to, false, QRect(left, top, area.width(), middle - top), 16);
        FillGradientBands(painter, mirrorFrom, mirrorTo, false, QRect(left, middle, area.width(), bottom - middle), 16);
    }
    painter.save();
    painter.setPen(ColorToQColor(lineColor));
    // The frame lines stop short of the corners, and the dots below fill those in. In the 20x10
    // example the top line runs from x 2 to 17 and the side lines from row 2 to 7.
    painter.drawLine(left + 2, top, right - 3, top);
    painter.drawLine(left + 2, bottom, right - 3, bottom);
    painter.drawLine(right - 1, top + 2, right - 1, bottom - 2);
    painter.drawLine(left, top + 2, left, bottom - 2);
    auto dot = [&](int x, int y, TColor color) {
        painter.setPen(ColorToQColor(color));
        painter.drawPoint(x, y);
    };
    // On each side, three pixels around each corner take innerCorner and the corner pixel itself
    // takes outerCorner, which gives the one-pixel rounding.
    if (cornerMode == 0 || cornerMode == 1) {
        for (const QPoint p : {QPoint(left + 1, top), QPoint(left + 1, top + 1), QPoint(left, top + 1),
                 QPoint(left + 1, bottom), QPoint(left + 1, bottom - 1), QPoint(left, bottom - 1)})
            dot(p.x(), p.y(), innerCorner);
        dot(left, top, outerCorner);
        dot(left, bottom, outerCorner);
    }
    if (cornerMode == 0 || cornerMode == 2) {
        for (const QPoint p : {QPoint(right - 2, top), QPoint(right - 2, top + 1), QPoint(right - 1, top + 1),
                 QPoint(right - 2, bottom), QPoint(right - 2, bottom - 1), QPoint(right - 1, bottom - 1)})
            dot(p.x(), p.y(), innerCorner);
        dot(right - 1, top, outerCorner);
        dot(right - 1, bottom, outerCorner);
    }
    painter.restore();
}

} // namespace qn

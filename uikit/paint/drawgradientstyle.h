#pragma once

#include "uikit/colors.h"

#include <QRect>

#include <functional>

class QPainter;

namespace qn {

// A set of gradient colours with change notification, preset styles and its own drawing:
// plain, two-part or rounded. Lists keep their selection colours in one.
class TDrawGradientStyle {
public:
    TColor BorderColor() const { return m_border; }
    TColor ColorFrom() const { return m_from; }
    TColor ColorTo() const { return m_to; }
    TColor ColorMirrorFrom() const { return m_mirrorFrom; }
    TColor ColorMirrorTo() const { return m_mirrorTo; }
    int Direction() const { return m_direction; }
    bool Rounded() const { return m_rounded; }

    // A value that changes fires OnChange; the direction is kept without notice.
    void SetBorderColor(TColor color) { Set(m_border, color); }
    void SetColorFrom(TColor color) { Set(m_from, color); }
    void SetColorTo(TColor color) { Set(m_to, color); }
    void SetColorMirrorFrom(TColor color) { Set(m_mirrorFrom, color); }
    void SetColorMirrorTo(TColor color) { Set(m_mirrorTo, color); }
    void SetRounded(bool rounded);
    void SetDirection(int direction) { m_direction = direction; }
    void SetOnChange(std::function<void()> handler) { m_onChange = std::move(handler); }

    // Copies the five colours (not direction nor rounding) and fires OnChange once.
    void Assign(const TDrawGradientStyle& source);
    // The preset styles 0 to 14; higher numbers only clear Rounded.
    void SetStyle(int style);
    void Draw(QPainter& painter, const QRect& rect) const;

private:
    void Set(TColor& field, TColor value);
    void Changed() const;

    TColor m_border = clHighlight;
    TColor m_from = clHighlight;
    TColor m_to = clNone;
    TColor m_mirrorFrom = clNone;
    TColor m_mirrorTo = clNone;
    int m_direction = 0;
    bool m_rounded = false;
    std::function<void()> m_onChange;
};

// The rounded fill: the gradient (split at half height with mirror colours), frame lines in
// lineColor and one-pixel rounded corners; corner mode 0 both sides, 1 left, 2 right.
void RoundedGradientFill(QPainter& painter, const QRect& rect, TColor from, TColor to, TColor mirrorFrom,
    TColor mirrorTo, int cornerMode, TColor outerCorner, TColor innerCorner, TColor lineColor);

} // namespace qn

#pragma once

#include <QEvent>
#include <QString>

namespace qn {

// The three scale levels of a form: 0, 1 and 2 = 100, 120 and 140 %, with menu fonts of 9, 11
// and 12 points.
struct TScaleLevel {
    int percent;
    int menuFontSize;
};

inline constexpr int ScaleLevelCount = 3;

// The level's figures; levels outside 0..2 give level 0.
TScaleLevel ScaleLevelInfo(int level);
// A scale file value: "0", "1" or "2"; anything else is level 0.
int ParseScaleLevel(const QString& value);

// Above this the platform scales on its own (logical dpi times device pixel ratio), and a
// form keeps level 0 so that the two never add up.
inline constexpr double PlainScreenDpi = 96.0;

// Sent to a form after it was scaled, for forms that adjust more by themselves.
class TScaleEvent : public QEvent {
public:
    static const QEvent::Type EventType;

    TScaleEvent(int percent, int base) : QEvent(EventType), m_percent(percent), m_base(base) {}
    int Percent() const { return m_percent; }
    int Base() const { return m_base; }

private:
    int m_percent;
    int m_base;
};

} // namespace qn

#pragma once

#include <QColor>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace qn {

// Colour values in the stored Windows form 0x00BBGGRR: red in the low byte. A value with the
// top bit set names a system colour by the index in its low byte; clNone means "no colour".
using TColor = quint32;

inline constexpr TColor clNone = 0x1FFFFFFF;
// The "default colour" of the look rules: a widget given it takes its palette role back from
// its parent, a menu its menu colour.
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clSystemColorFlag = 0x80000000;

constexpr TColor RGBColor(int red, int green, int blue)
{
    return TColor(red & 0xFF) | (TColor(green & 0xFF) << 8) | (TColor(blue & 0xFF) << 16);
}

constexpr TColor SystemColor(int index)
{
    return clSystemColorFlag | TColor(index & 0xFF);
}

inline constexpr TColor clBlack = RGBColor(0, 0, 0);
inline constexpr TColor clMaroon = RGBColor(0x80, 0, 0);
inline constexpr TColor clGreen = RGBColor(0, 0x80, 0);
inline constexpr TColor clOlive = RGBColor(0x80, 0x80, 0);
inline constexpr TColor clNavy = RGBColor(0, 0, 0x80);
inline constexpr TColor clPurple = RGBColor(0x80, 0, 0x80);
inline constexpr TColor clTeal = RGBColor(0, 0x80, 0x80);
inline constexpr TColor clGray = RGBColor(0x80, 0x80, 0x80);
inline constexpr TColor clSilver = RGBColor(0xC0, 0xC0, 0xC0);
inline constexpr TColor clRed = RGBColor(0xFF, 0, 0);
inline constexpr TColor clLime = RGBColor(0, 0xFF, 0);
inline constexpr TColor clYellow = RGBColor(0xFF, 0xFF, 0);
inline constexpr TColor clBlue = RGBColor(0, 0, 0xFF);
inline constexpr TColor clFuchsia = RGBColor(0xFF, 0, 0xFF);
inline constexpr TColor clAqua = RGBColor(0, 0xFF, 0xFF);
inline constexpr TColor clWhite = RGBColor(0xFF, 0xFF, 0xFF);

// System colour indexes as the platform numbers them.
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

// Resolves system colours through the shared system colour table; clNone gives an invalid QColor.
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

// The colour names of rich texts ("clred", "clhighlight", ...), looked up lower-case.
std::optional<TColor> ColorFromName(QStringView name);

} // namespace qn

/*
 * Converts between the stored 0x00BBGGRR colour values and QColor, and maps rich-text colour names
 * to values. A system colour is first resolved to RGB through SystemColorRGB with the index in its
 * low byte, then the three bytes are split off. The way back always builds a plain RGB value, so a
 * system colour turned into a QColor does not come back as a system colour. Names are found by a
 * case-insensitive linear scan of a fixed table.
 */
#include "uikit/colors.h"

#include "uikit/systemcolors.h"

#include <array>

namespace qn {

QColor ColorToQColor(TColor color)
{
    if (color == clNone)
        return {};
    // E.g. clHighlight, 0x8000000D, resolves through SystemColorRGB(13); a plain 0x00FF8000 gives
    // red 0x00, green 0x80, blue 0xFF.
    const TColor rgb = (color & clSystemColorFlag) ? SystemColorRGB(int(color & 0xFF)) : color;
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color)
{
    // An invalid QColor maps to clNone, the reverse of the first check in ColorToQColor; alpha is
    // dropped.
    if (!color.isValid())
        return clNone;
    return RGBColor(color.red(), color.green(), color.blue());
}

namespace {

struct TNamedColor {
    QLatin1StringView name;
    TColor color;
};

// Holds 40 entries: the 16 plain colours and system colours 1 to 24; clScrollBar has no name here,
// so it cannot be looked up.
constexpr std::array<TNamedColor, 40> namedColors{{
    {QLatin1StringView("clred"), clRed},
    {QLatin1StringView("clblack"), clBlack},
    {QLatin1StringView("clblue"), clBlue},
    {QLatin1StringView("clgreen"), clGreen},
    {QLatin1StringView("claqua"), clAqua},
    {QLatin1StringView("clyellow"), clYellow},
    {QLatin1StringView("clfuchsia"), clFuchsia},
    {QLatin1StringView("clwhite"), clWhite},
    {QLatin1StringView("cllime"), clLime},
    {QLatin1StringView("clsilver"), clSilver},
    {QLatin1StringView("clgray"), clGray},
    {QLatin1StringView("clolive"), clOlive},
    {QLatin1StringView("clnavy"), clNavy},
    {QLatin1StringView("clpurple"), clPurple},
    {QLatin1StringView("clteal"), clTeal},
    {QLatin1StringView("clmaroon"), clMaroon},
    {QLatin1StringView("clbackground"), clBackground},
    {QLatin1StringView("clactivecaption"), clActiveCaption},
    {QLatin1StringView("clinactivecaption"), clInactiveCaption},
    {QLatin1StringView("clmenu"), clMenu},
    {QLatin1StringView("clwindow"), clWindow},
    {QLatin1StringView("clwindowframe"), clWindowFrame},
    {QLatin1StringView("clmenutext"), clMenuText},
    {QLatin1StringView("clwindowtext"), clWindowText},
    {QLatin1StringView("clcaptiontext"), clCaptionText},
    {QLatin1StringView("clactiveborder"), clActiveBorder},
    {QLatin1StringView("clinactiveborder"), clInactiveBorder},
    {QLatin1StringView("clappworkspace"), clAppWorkSpace},
    {QLatin1StringView("clhighlight"), clHighlight},
    {QLatin1StringView("clhighlighttext"), clHighlightText},
    {QLatin1StringView("clbtnface"), clBtnFace},
    {QLatin1StringView("clbtnshadow"), clBtnShadow},
    {QLatin1StringView("clgraytext"), clGrayText},
    {QLatin1StringView("clbtntext"), clBtnText},
    {QLatin1StringView("clinactivecaptiontext"), clInactiveCaptionText},
    {QLatin1StringView("clbtnhighlight"), clBtnHighlight},
    {QLatin1StringView("cl3ddkshadow"), cl3DDkShadow},
    {QLatin1StringView("cl3dlight"), cl3DLight},
    {QLatin1StringView("clinfotext"), clInfoText},
    {QLatin1StringView("clinfobk"), clInfoBk},
}};

} // namespace

std::optional<TColor> ColorFromName(QStringView name)
{
    // The first entry that matches regardless of case wins, so "ClRed" finds clRed; a name not in
    // the table gives nullopt.
    for (const TNamedColor& entry : namedColors) {
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.color;
    }
    return std::nullopt;
}

} // namespace qn

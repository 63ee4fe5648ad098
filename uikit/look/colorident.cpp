/*
 * Resolves the colour names a look file may use to their values through a fixed table, searched in
 * order and compared without regard to case.
 */
#include "uikit/look/colorident.h"

#include <array>

namespace qn {
namespace {

// One table row: the stored colour value and its name as written in a look file.
struct TIdentMapEntry {
    TColor value;
    const char* name;
};

// Values are returned exactly as stored; the lookup does not interpret them. Because the first
// match in table order wins, a later name equal to an earlier one ignoring case could never be
// found.
constexpr std::array<TIdentMapEntry, 71> kColorIdents{{
    {0x00000000, "clBlack"},
    {0x00000080, "clMaroon"},
    {0x00008000, "clGreen"},
    {0x00008080, "clOlive"},
    {0x00800000, "clNavy"},
    {0x00800080, "clPurple"},
    {0x00808000, "clTeal"},
    {0x00808080, "clGray"},
    {0x00C0C0C0, "clSilver"},
    {0x000000FF, "clRed"},
    {0x0000FF00, "clLime"},
    {0x0000FFFF, "clYellow"},
    {0x00FF0000, "clBlue"},
    {0x00FF00FF, "clFuchsia"},
    {0x00FFFF00, "clAqua"},
    {0x00FFFFFF, "clWhite"},
    {0x00C0DCC0, "clMoneyGreen"},
    {0x00F0CAA6, "clSkyBlue"},
    {0x00F0FBFF, "clCream"},
    {0x00A4A0A0, "clMedGray"},
    {0x8000000A, "clActiveBorder"},
    {0x80000002, "clActiveCaption"},
    {0x8000000C, "clAppWorkSpace"},
    {0x80000001, "clBackground"},
    {0x8000000F, "clBtnFace"},
    {0x80000014, "clBtnHighlight"},
    {0x80000010, "clBtnShadow"},
    {0x80000012, "clBtnText"},
    {0x80000009, "clCaptionText"},
    {0x20000000, "clDefault"},
    {0xFF00001B, "clGradientActiveCaption"},
    {0xFF00001C, "clGradientInactiveCaption"},
    {0x80000011, "clGrayText"},
    {0x8000000D, "clHighlight"},
    {0x8000000E, "clHighlightText"},
    {0xFF00001A, "clHotLight"},
    {0x8000000B, "clInactiveBorder"},
    {0x80000003, "clInactiveCaption"},
    {0x80000013, "clInactiveCaptionText"},
    {0x80000018, "clInfoBk"},
    {0x80000017, "clInfoText"},
    {0x80000004, "clMenu"},
    {0xFF00001E, "clMenuBar"},
    {0xFF00001D, "clMenuHighlight"},
    {0x80000007, "clMenuText"},
    {0x1FFFFFFF, "clNone"},
    {0x80000000, "clScrollBar"},
    {0x80000015, "cl3DDkShadow"},
    {0x80000016, "cl3DLight"},
    {0x80000005, "clWindow"},
    {0x80000006, "clWindowFrame"},
    {0x80000008, "clWindowText"},
    {0x00996633, "ecDarkBlue"},
    {0x00CF9030, "ecBlue"},
    {0x00CFB78F, "ecLightBlue"},
    {0x00302794, "ecDarkRed"},
    {0x005F58B0, "ecRed"},
    {0x006963B6, "ecLightRed"},
    {0x00385937, "ecDarkGreen"},
    {0x00518150, "ecGreen"},
    {0x0093CAB1, "ecLightGreen"},
    {0x004EB6CF, "ecDarkYellow"},
    {0x0057D1FF, "ecYellow"},
    {0x00B3F8FF, "ecLightYellow"},
    {0x00394D4D, "ecDarkBrown"},
    {0x00555E66, "ecBrown"},
    {0x00829AA2, "ecLightBrown"},
    {0x00D3D3D3, "ecDarkKaki"},
    {0x00C8D7D7, "ecKaki"},
    {0x00E0E9EF, "ecLightKaki"},
    {0x0079E1FF, "clGold"},
}};

} // namespace

bool LookupColorIdent(QStringView text, TColor& value)
{
    // Each call walks the table from the start; "CLGOLD" matches only at the last row, after every
    // other name failed.
    for (const TIdentMapEntry& entry : kColorIdents) {
        // The ASCII names are compared directly against the UTF-16 text; an empty text matches no
        // row, as every name is non-empty.
        if (text.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0) {
            value = entry.value;
            return true;
        }
    }
    // On failure value is left untouched, so the caller keeps whatever it held.
    return false;
}

} // namespace qn

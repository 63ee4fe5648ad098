/*
 * Turns colour values into their class-library names or into "$" plus hex text, and parses either
 * form back, both by a linear scan of one table. ColorToString takes the first entry holding the
 * value. StringToColor first matches a name in any case, then reads the trimmed text as a number.
 * As a round trip, -1 gives "$FFFFFFFF", and "$FFFFFFFF" parses back to -1.
 */
#include "linehub/colortext.h"

#include <array>

namespace qn {

namespace {

struct NamedColor {
    qint32 value;
    const char* name;
};

constexpr qint32 System(int index)
{
    // Sets the top bit on the index, so System(15) is 0x8000000F.
    return static_cast<qint32>(0x80000000u | static_cast<quint32>(index));
}

// In the class library's order, so that a value with two names gets the same one.
constexpr std::array<NamedColor, 52> kColors = {{
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {System(10), "clActiveBorder"},
    {System(2), "clActiveCaption"},
    {System(12), "clAppWorkSpace"},
    {System(1), "clBackground"},
    {System(15), "clBtnFace"},
    {System(20), "clBtnHighlight"},
    {System(16), "clBtnShadow"},
    {System(18), "clBtnText"},
    {System(9), "clCaptionText"},
    {colors::kDefault, "clDefault"},
    {System(27), "clGradientActiveCaption"},
    {System(28), "clGradientInactiveCaption"},
    {System(17), "clGrayText"},
    {System(13), "clHighlight"},
    {System(14), "clHighlightText"},
    {System(26), "clHotLight"},
    {System(11), "clInactiveBorder"},
    {System(3), "clInactiveCaption"},
    {System(19), "clInactiveCaptionText"},
    {System(24), "clInfoBk"},
    {System(23), "clInfoText"},
    {System(4), "clMenu"},
    {System(30), "clMenuBar"},
    {System(29), "clMenuHighlight"},
    {System(7), "clMenuText"},
    {colors::kNone, "clNone"},
    {System(0), "clScrollBar"},
    {System(21), "cl3DDkShadow"},
    {System(22), "cl3DLight"},
    {System(5), "clWindow"},
    {System(6), "clWindowFrame"},
    {System(8), "clWindowText"},
}};

} // namespace

QString ColorToString(qint32 color)
{
    for (const NamedColor& named : kColors) {
        if (named.value == color)
            return QLatin1String(named.name);
    }
    // With no name, the bits are read unsigned as eight upper-case hex digits: 0x123456 gives
    // "$00123456" and System(40) gives "$80000028".
    return QLatin1Char('$') + QStringLiteral("%1").arg(static_cast<quint32>(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString& text, qint32* color)
{
    for (const NamedColor& named : kColors) {
        // Names are matched against the text as given; only the number forms below are read from
        // the trimmed text.
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            *color = named.value;
            return true;
        }
    }
    const QString trimmed = text.trimmed();
    bool ok = false;
    quint32 value = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        value = trimmed.mid(1).toUInt(&ok, 16);
    else if (trimmed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toUInt(&ok, 16);
    else {
        // Decimal text is read as 64 bits and must fit a signed 32-bit value. "-1" is taken and
        // stored as 0xFFFFFFFF, while "4294967295" is refused, though "$FFFFFFFF" is accepted.
        const qint64 decimal = trimmed.toLongLong(&ok, 10);
        ok = ok && decimal >= INT32_MIN && decimal <= INT32_MAX;
        value = static_cast<quint32>(decimal);
    }
    if (!ok)
        return false;
    *color = static_cast<qint32>(value);
    return true;
}

} // namespace qn

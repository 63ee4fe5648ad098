/*
 * Converts between points and negative pixel heights at 96 pixels per inch. Every setter emits
 * Changed only when the stored value differs.
 */
#include "uikit/ownermenus/menufont.h"

#include <cmath>

namespace qn {

TMenuFont::TMenuFont(QObject* parent) : QObject(parent) {}

int TMenuFont::Size() const
{
    // A height of -11 gives round(8.25) = 8 points. A positive height gives a negative size.
    return int(std::lround(-m_height * 72.0 / 96.0));
}

template <typename T>
void TMenuFont::Set(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT Changed();
}

void TMenuFont::SetName(const QString& name)
{
    Set(m_name, name);
}

void TMenuFont::SetSize(int points)
{
    // SetSize(8) gives round(10.67) = 11, stored as -11, so 8 points survives a round trip.
    Set(m_height, -int(std::lround(points * 96.0 / 72.0)));
}

void TMenuFont::SetHeight(int height)
{
    Set(m_height, height);
}

void TMenuFont::SetColor(uint color)
{
    Set(m_color, TColor(color));
}

void TMenuFont::SetStyle(int style)
{
    // Only the four style bits are kept, so 0x13 becomes 3, meaning bold and italic.
    Set(m_style, style & 0x0F);
}

bool TMenuFont::SameAs(const TMenuFont& other) const
{
    return m_name == other.m_name && m_height == other.m_height && m_color == other.m_color
           && m_style == other.m_style;
}

void TMenuFont::Assign(const TMenuFont& source)
{
    // Because of the SameAs check, an equal source raises no Changed.
    if (&source == this || SameAs(source))
        return;
    m_name = source.m_name;
    m_height = source.m_height;
    m_color = source.m_color;
    m_style = source.m_style;
    Q_EMIT Changed();
}

QFont TMenuFont::ToQFont() const
{
    QFont font(m_name);
    // The sign is dropped, and a height of 0 becomes 1 pixel.
    font.setPixelSize(qMax(1, std::abs(m_height)));
    font.setBold(m_style & 1);
    font.setItalic(m_style & 2);
    font.setUnderline(m_style & 4);
    font.setStrikeOut(m_style & 8);
    return font;
}

QFont SystemMenuFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

} // namespace qn

/*
 * Holds a menu banner's look. Each setter emits Changed only when the value really differs, except
 * the picture setter, which always emits. The banner owns its font and forwards the font's Changed
 * signal, so editing the font counts as a banner change. Assign copies everything and emits a
 * single Changed.
 */
#include "uikit/ownermenus/banner.h"

namespace qn {

ToxBanner::ToxBanner(QObject* parent) : QObject(parent), m_font(new TMenuFont(this))
{
    // The defaults are set before the connect, so they raise no banner Changed.
    m_font->SetName(QStringLiteral("Arial"));
    m_font->SetSize(8);
    m_font->SetColor(clWhite);
    connect(m_font, &TMenuFont::Changed, this, &ToxBanner::Changed);
}

template <typename T>
void ToxBanner::Set(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT Changed();
}

void ToxBanner::SetFont(TMenuFont* font)
{
    // A null font is ignored. Otherwise its values are copied, and Changed comes from the
    // forwarded font signal only when a value differed.
    if (font)
        m_font->Assign(*font);
}

void ToxBanner::SetStyle(ToxmBackStyle style)
{
    Set(m_style, style);
}

void ToxBanner::SetPicture(const QImage& picture)
{
    // This emits even when the same picture is set again.
    m_picture = picture;
    Q_EMIT Changed();
}

void ToxBanner::SetColor(uint color)
{
    Set(m_color, TColor(color));
}

void ToxBanner::SetGradient(uint color)
{
    Set(m_gradient, TColor(color));
}

void ToxBanner::SetFont3D(T3DEffect effect)
{
    Set(m_font3D, effect);
}

void ToxBanner::SetWidth(int width)
{
    // The width keeps only 16 signed bits, so 70000 is stored as 4464.
    Set(m_width, int(qint16(width)));
}

void ToxBanner::SetVertical(bool vertical)
{
    Set(m_vertical, vertical);
}

void ToxBanner::SetCaption(const QString& caption)
{
    Set(m_caption, caption);
}

void ToxBanner::SetEnabled(bool enabled)
{
    Set(m_enabled, enabled);
}

void ToxBanner::SetAutoSize(bool autoSize)
{
    // Changing AutoSize emits no Changed.
    m_autoSize = autoSize;
}

void ToxBanner::Assign(const ToxBanner& source)
{
    if (&source == this)
        return;
    {
        // The blocker silences the font's own notice, so the one Changed below covers the whole
        // copy. It is emitted even if nothing differed.
        const QSignalBlocker quiet(m_font);
        m_font->Assign(*source.m_font);
    }
    m_style = source.m_style;
    m_picture = source.m_picture;
    m_color = source.m_color;
    m_gradient = source.m_gradient;
    m_font3D = source.m_font3D;
    m_width = source.m_width;
    m_vertical = source.m_vertical;
    m_caption = source.m_caption;
    m_enabled = source.m_enabled;
    m_autoSize = source.m_autoSize;
    Q_EMIT Changed();
}

} // namespace qn

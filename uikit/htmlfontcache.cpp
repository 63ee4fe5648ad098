/*
 * Caches fonts and their metrics per font spec: each new spec is derived from the base font,
 * measured against the paint device when one is given, and kept for the cache's lifetime, so later
 * lookups of the same spec reuse the entry.
 */
#include "uikit/htmlfontcache.h"

namespace qn {

THtmlFontCache::THtmlFontCache(const QFont& base, const QPaintDevice* device)
    : m_base(base)
    , m_device(device)
{
}

THtmlFontSpec THtmlFontCache::baseSpec() const
{
    THtmlFontSpec spec;
    spec.family = m_base.family();
    spec.bold = m_base.bold();
    spec.italic = m_base.italic();
    spec.underline = m_base.underline();
    spec.strikeOut = m_base.strikeOut();
    return spec;
}

const THtmlFontEntry& THtmlFontCache::entry(const THtmlFontSpec& spec)
{
    // A repeat of the last spec returns at once without walking the list; otherwise a linear
    // search precedes making a new entry.
    if (m_last && m_last->spec == spec)
        return *m_last;
    for (const auto& cached : m_entries) {
        if (cached->spec == spec) {
            m_last = cached.get();
            return *m_last;
        }
    }
    QFont font = m_base;
    if (!spec.family.isEmpty() && spec.family != font.family())
        font.setFamily(spec.family);
    // A size of 0 or less keeps the base font's size; larger sizes are capped at MaxPointSize.
    if (spec.pointSize > 0)
        font.setPointSize(qMin(spec.pointSize, MaxPointSize));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    QFontMetrics metrics = m_device ? QFontMetrics(font, m_device) : QFontMetrics(font);
    // Entries live behind unique_ptr, so returned references and m_last stay valid while the
    // vector grows.
    auto made = std::make_unique<THtmlFontEntry>(THtmlFontEntry{spec, font, metrics});
    made->textHeight = metrics.height();
    // Negative leading is dropped, so line height is never below text height.
    made->lineHeight = metrics.height() + qMax(0, metrics.leading());
    made->descent = metrics.descent();
    made->ascent = metrics.ascent();
    made->blankWidth = metrics.horizontalAdvance(u' ');
    made->wideLetterWidth = metrics.horizontalAdvance(u'W');
    m_last = made.get();
    m_entries.push_back(std::move(made));
    return *m_last;
}

} // namespace qn

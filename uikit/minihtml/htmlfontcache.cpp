/*
 * Keeps per-thread caches of fonts derived from a base font, each font with its metrics, measured
 * widths and, once a piece is asked for twice, its shaped glyph runs. forThread picks or makes the
 * cache for a base font and a device resolution. entry finds or builds the font for a set of tag
 * attributes, and the entry's width and shaped remember results per text. Every store is bounded,
 * and when full it is emptied as a whole rather than trimmed.
 */
#include "uikit/minihtml/htmlfontcache.h"

#include <QPaintDevice>
#include <QTextLayout>

namespace qn {

namespace {

// Bounds for crafted texts that name endless faces, sizes or words.
constexpr size_t maxFontsPerCache = 64;
constexpr size_t maxCachesPerThread = 8;
constexpr qsizetype maxCachedWidths = 4096;
constexpr qsizetype maxCachedShapes = 1024;

} // namespace

int THtmlFontEntry::width(const QString& text)
{
    const auto found = widths.constFind(text);
    if (found != widths.constEnd())
        return *found;
    // A full width store is emptied rather than trimmed, and later widths fill it again.
    if (widths.size() >= maxCachedWidths)
        widths.clear();
    const int measured = metrics.horizontalAdvance(text);
    widths.insert(text, measured);
    return measured;
}

const QList<QGlyphRun>* THtmlFontEntry::shaped(const QString& text, const QFont& painterFont, Qt::LayoutDirection direction)
{
    // Stored runs hold only for the font and direction they were shaped with, so a change of
    // either drops them all.
    if (direction != shapedDirection || painterFont != shapedFont) {
        shapes.clear();
        shapedFont = painterFont;
        shapedDirection = direction;
    }
    auto found = shapes.find(text);
    if (found != shapes.end() && found->has_value())
        return &**found;
    // On the first request the text is only marked as seen and the caller draws it another way;
    // the second request shapes and stores it.
    if (found == shapes.end()) {
        if (shapes.size() >= maxCachedShapes)
            shapes.clear();
        shapes.insert(text, std::nullopt);
        return nullptr;
    }
    // The painter's font already carries the device's resolution.
    QTextLayout layout(text, painterFont);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs = layout.glyphRuns();
    // Layout positions are measured from the line's top, with the baseline at the ascent.
    // Subtracting the ascent puts the baseline at y 0, as shaped promises.
    const QPointF baseline(0, line.ascent());
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position -= baseline;
        run.setPositions(positions);
    }
    *found = std::move(runs);
    return &**found;
}

bool ShapesLikeDrawText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Control characters below 0x20 include the tab.
        if (code < 0x20 || code == 0x2028 || code == 0x2029 || code == 0xFFFC)
            return false;
    }
    return true;
}

THtmlFontCache::THtmlFontCache(const QFont& base, const QPaintDevice* device)
    : m_base(base)
    , m_device(device)
    , m_dpiX(device ? device->logicalDpiX() : 0)
    , m_dpiY(device ? device->logicalDpiY() : 0)
{
}

THtmlFontCache& THtmlFontCache::forThread(const QFont& base, const QPaintDevice* device)
{
    thread_local std::vector<std::unique_ptr<THtmlFontCache>> caches;
    // Caches are matched by resolution, not by device pointer, so two devices with equal DPI share
    // one cache.
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    for (auto& cache : caches) {
        if (cache->m_dpiX == dpiX && cache->m_dpiY == dpiY && cache->m_base == base) {
            // The stored device is updated so that new metrics use the current device.
            cache->m_device = device;
            return *cache;
        }
    }
    // When eight caches are kept, the oldest one is removed first.
    if (caches.size() >= maxCachesPerThread)
        caches.erase(caches.begin());
    caches.push_back(std::make_unique<THtmlFontCache>(base, device));
    return *caches.back();
}

THtmlFontSpec THtmlFontCache::baseSpec() const
{
    THtmlFontSpec fontKey;
    fontKey.family = m_base.family();
    fontKey.bold = m_base.bold();
    fontKey.italic = m_base.italic();
    fontKey.underline = m_base.underline();
    fontKey.strikeOut = m_base.strikeOut();
    return fontKey;
}

THtmlFontEntry& THtmlFontCache::entry(const THtmlFontSpec& fontKey)
{
    // Consecutive pieces usually share a font, so the last entry is tried before the search.
    if (m_last && m_last->fontKey == fontKey)
        return *m_last;
    for (const auto& cached : m_entries) {
        if (cached->fontKey == fontKey) {
            m_last = cached.get();
            return *m_last;
        }
    }
    if (m_entries.size() >= maxFontsPerCache) {
        // Entries are dropped all at once, and m_last must be reset with them or it would point to
        // freed memory.
        m_entries.clear();
        m_last = nullptr;
    }
    QFont font = m_base;
    // An empty family keeps the base family.
    if (!fontKey.family.isEmpty() && fontKey.family != font.family())
        font.setFamily(fontKey.family);
    // A point size of 0 or less keeps the base size; larger sizes are capped at 400.
    if (fontKey.pointSize > 0)
        font.setPointSize(qMin(fontKey.pointSize, MaxPointSize));
    font.setBold(fontKey.bold);
    font.setItalic(fontKey.italic);
    font.setUnderline(fontKey.underline);
    font.setStrikeOut(fontKey.strikeOut);
    QFontMetrics metrics = m_device ? QFontMetrics(font, m_device) : QFontMetrics(font);
    // The count runs across all caches of the thread, so a new entry never repeats an earlier
    // serial, even after a flush.
    thread_local quint64 entriesMade = 0;
    auto made = std::make_unique<THtmlFontEntry>(THtmlFontEntry{++entriesMade, fontKey, font, metrics, 0, 0, 0, 0, 0, 0, {}, {}, {}, Qt::LayoutDirectionAuto});
    made->textHeight = metrics.height();
    // A negative leading is ignored: a height of 16 with leading -1 gives 16, and with leading 2
    // gives 18.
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

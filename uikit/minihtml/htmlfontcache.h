#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

namespace qn {

// The font attributes that rich-text tags change. A point size of 0 keeps the base size.
struct THtmlFontSpec {
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const THtmlFontSpec&) const = default;
};

struct THtmlFontEntry {
    quint64 serial = 0; // unique per entry made on this thread: tells entries apart after a cache flush
    THtmlFontSpec fontKey;
    QFont font;
    QFontMetrics metrics;
    int textHeight = 0; // height of "gh"
    int lineHeight = 0; // height of a drawn piece, external leading included
    int descent = 0;
    int ascent = 0;
    int blankWidth = 0;
    int wideLetterWidth = 0; // width of "W"

    // Lists and menus draw the same words again and again; shaping them once is enough.
    int width(const QString& text);
    QHash<QString, int> widths;

    // A piece shaped as QPainter::drawText would shape it with "painterFont", glyph positions
    // relative to the baseline's left end; none the first time a piece is asked for, as most
    // pieces drawn once (numbers, times) are never drawn again and shaping them for keeping
    // costs more than drawing them with drawText. Pieces are kept for the font and direction
    // they were shaped with; another font or direction starts the collection afresh.
    const QList<QGlyphRun>* shaped(const QString& text, const QFont& painterFont, Qt::LayoutDirection direction);
    QHash<QString, std::optional<QList<QGlyphRun>>> shapes; // empty: seen once
    QFont shapedFont;
    Qt::LayoutDirection shapedDirection = Qt::LayoutDirectionAuto;
};

// Whether a piece lays out alike with QTextLayout and QPainter::drawText: tabs, line and
// paragraph separators and objects are placed differently by the two.
bool ShapesLikeDrawText(QStringView text);

// Fonts and their metrics derived from one base font on one kind of device: a text switches
// between a handful of fonts, and building metrics per piece would dominate the cost of a line.
class THtmlFontCache
{
public:
    // Point sizes above this are drawn at this size: enough for any screen, bounded for fuzzed input.
    static constexpr int MaxPointSize = 400;

    THtmlFontCache(const QFont& base, const QPaintDevice* device);

    // The cache of the calling thread for this base font and device resolution.
    static THtmlFontCache& forThread(const QFont& base, const QPaintDevice* device);

    THtmlFontEntry& entry(const THtmlFontSpec& fontKey);
    THtmlFontSpec baseSpec() const;

private:
    QFont m_base;
    const QPaintDevice* m_device;
    int m_dpiX = 0;
    int m_dpiY = 0;
    std::vector<std::unique_ptr<THtmlFontEntry>> m_entries;
    THtmlFontEntry* m_last = nullptr;
};

} // namespace qn

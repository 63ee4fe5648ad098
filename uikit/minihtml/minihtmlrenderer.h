#pragma once

#include "uikit/colors.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QFont;
class QPaintDevice;
class QPainter;

namespace qn {

class TImageList;
class TPictureContainer;
class THtmlPictureCache;

// One renderer serves three callers that differ in a few points.
enum class THtmlVariant : quint8 {
    Full,        // drag images: every picture source, overlong text cut with word, end or path ellipsis
    MessageList, // the notifier's list: as Full, but overlong text always ends in "..."
    Compact,     // menus and labels: shell icons only, ampersands drawn literally
};

struct THtmlDrawOptions {
    THtmlVariant variant = THtmlVariant::Full;
    const TImageList* images = nullptr;                 // "IDX:" sources
    const TPictureContainer* pictureContainer = nullptr; // named pictures (not Compact)
    THtmlPictureCache* pictureCache = nullptr;           // "://" pictures (not Compact)
    QPoint mouse;                                        // canvas pixels; (0, 0) when not hit-testing
    int hoverIndex = -1;    // anchor number (from 1) found under the mouse by an earlier call
    int shadowOffset = 0;
    bool hitTestOnly = false; // second pass of each line measures and hit-tests instead of drawing
    bool measureOnly = false; // layout only; never cut at the bottom of the bounds
    bool selected = false;    // markup leaves text colours alone
    bool blinkOn = false;     // BLINK text is visible
    bool hoverOnlyStyle = false;
    bool wordWrap = false;
    TColor urlColor = clBlue;
    TColor hoverColor = clNone;
    TColor hoverFontColor = clNone;
    TColor shadowColor = clGray;
};

struct THtmlDrawResult {
    bool overAnchor = false; // the mouse lies on an anchor's text or an image inside an anchor
    QString hitHref;         // target of that anchor; empty unless overAnchor
    int sizeX = 0;           // widest line without its trailing blank
    int sizeY = 0;           // sum of the line heights
    int linkCount = 0;
    int hitLinkIndex = -1;   // number of the anchor under the mouse
    QRect hitLinkRect;       // that anchor's text on the line under the mouse
};

// Lays out, draws and hit-tests a rich text inside "bounds". The painter's font, pen colour
// (text) and brush colour (background; no brush means none) are the base values; the painter
// is left as it was found.
THtmlDrawResult DrawHTMLText(QPainter& canvas, const QString& text, const QRect& bounds, const THtmlDrawOptions& options);

// The measuring pass alone, without a painter: fonts are measured for "device" (96 dpi when
// none is given). Equal to DrawHTMLText with measureOnly set.
THtmlDrawResult MeasureHTMLText(const QFont& font, const QString& text, const QRect& bounds,
    const THtmlDrawOptions& options, const QPaintDevice* device = nullptr);

// The hit test alone, without a painter: equal to DrawHTMLText with hitTestOnly set.
THtmlDrawResult HitTestHTMLText(const QFont& font, const QString& text, const QRect& bounds,
    const THtmlDrawOptions& options, const QPaintDevice* device = nullptr);

} // namespace qn

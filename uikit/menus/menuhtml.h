#pragma once

#include <QString>

class QAction;
class QFont;
class QPainter;
class QRect;

namespace qn {

// Draws a menu caption as rich text in the rectangle. The painter's brush colour and pen
// colour (the menu's background and text colours) are the base values and become the hover
// colours. A disabled caption is grey unless its markup sets a colour; accelerator marks are
// taken out. Always true.
bool DrawMenuHtmlText(QPainter& painter, bool enabled, const QString& text, bool wordWrap, bool selected,
                      const QRect& rect);
// Measures a caption in the font without wrapping, up to the width (2000 pixels for 0 or
// less): the rectangle's right and bottom are set from its left and top. Always true.
bool MeasureMenuHtmlText(const QFont& font, bool enabled, const QString& text, int width, QRect& rect);

// What the owner-drawn menus ask to draw and measure their captions; true means done.
class TAbstractMenuHtml {
public:
    virtual ~TAbstractMenuHtml() = default;
    virtual bool DrawCaption(const QAction* item, QPainter& painter, bool selected, const QString& caption,
                             const QRect& rect) const = 0;
    virtual bool MeasureCaption(const QAction* item, QPainter& painter, int width, const QString& caption,
                                QRect& rect) const = 0;
};

// The rich-text captions above, by the item's enabled state.
class TMenuHtml : public TAbstractMenuHtml {
public:
    bool DrawCaption(const QAction* item, QPainter& painter, bool selected, const QString& caption,
                     const QRect& rect) const override;
    bool MeasureCaption(const QAction* item, QPainter& painter, int width, const QString& caption,
                        QRect& rect) const override;
};

// The hook the menus call: none until the GUI start-up sets one.
void SetMenuHtmlHook(const TAbstractMenuHtml* hook);
const TAbstractMenuHtml* MenuHtmlHook();

} // namespace qn

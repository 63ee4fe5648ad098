/*
 * Shows rich text drawn by the HTML renderer inside optional bevels and a border, and sizes itself
 * from that text. Drawing, sizing and hit tests share one wrap width, found once per text-area
 * width and cached until text, frames, pictures, renderer or font change. Mouse moves track the
 * anchor under the pointer for the hand cursor. A press sends the anchor's target to a handler or
 * the shell opener, and a timer repaints animated pictures.
 */
#include "uikit/widgets/htmllabel.h"

#include "foundation/shell/shellex.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace qn {

namespace {

// No limit while measuring in a direction the label takes from its text.
constexpr int unbounded = 65535;
// How often an animated picture is checked for its next frame.
constexpr int frameTickMs = 100;

bool IsWebOrMailTarget(const QString& target)
{
    return target.contains(QLatin1StringView("://")) || target.contains(QLatin1StringView("mailto:"));
}

} // namespace

THtmlLabel::THtmlLabel(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
    m_frameTimer.setInterval(frameTickMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &THtmlLabel::FrameTick);
}

void THtmlLabel::SetHTMLText(const QString& text)
{
    QString joined = text;
    joined.remove(u'\r');
    joined.remove(u'\n');
    // Compared after stripping, so a text differing only in CR or LF causes no relayout.
    if (joined == m_text)
        return;
    m_text = joined;
    TextChanged();
}

void THtmlLabel::SetAutoSizing(bool on)
{
    m_autoSizing = on;
    updateGeometry();
    update();
}

void THtmlLabel::SetAutoSizeType(TAutoSizeType type)
{
    m_autoSizeType = type;
    SetAutoSizing(m_autoSizing);
}

void THtmlLabel::SetBevelInner(TBevelCut cut)
{
    m_bevelInner = cut;
    TextChanged();
}

void THtmlLabel::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    TextChanged();
}

void THtmlLabel::SetBevelWidth(int width)
{
    m_bevelWidth = qMax(0, width);
    TextChanged();
}

void THtmlLabel::SetBorderWidth(int width)
{
    m_borderWidth = qMax(0, width);
    TextChanged();
}

void THtmlLabel::SetColor(TColor color)
{
    m_color = color;
    update();
}

void THtmlLabel::SetFontColor(TColor color)
{
    m_fontColor = color;
    update();
}

void THtmlLabel::TextChanged()
{
    // Forgetting the cached width makes the next WrapWidth call measure again.
    m_wrapFor = -1;
    updateGeometry();
    update();
}

int THtmlLabel::FrameInset() const
{
    const bool outer = m_bevelOuter != TBevelCut::bvNone;
    const bool inner = m_bevelInner != TBevelCut::bvNone;
    // The last term matches paintEvent's extra shrink when any bevel is set. Example: raised outer
    // bevel, border 5, bevel width 1 gives 1 + 5 + 0 + 1 = 7.
    return (outer ? m_bevelWidth : 0) + m_borderWidth + (inner ? m_bevelWidth : 0)
        + (outer || inner ? m_bevelWidth : 0);
}

THtmlDrawOptions THtmlLabel::DrawOptions() const
{
    THtmlDrawOptions options;
    options.variant = m_variant;
    options.wordWrap = true;
    options.shadowOffset = 2;
    options.shadowColor = clGray;
    options.urlColor = clBlue;
    options.hoverIndex = m_anchorIndex;
    options.mouse = m_mouse;
    options.images = m_images;
    options.pictureContainer = m_pictures;
    // Built anew for every measure, paint and hit test; the cache goes by pointer so all of them
    // share it.
    options.pictureCache = &m_pictureCache;
    return options;
}

void THtmlLabel::SetImages(const TImageList* images)
{
    m_images = images;
    TextChanged();
}

void THtmlLabel::SetPictureContainer(const TPictureContainer* pictures)
{
    m_pictures = pictures;
    TextChanged();
}

void THtmlLabel::FrameTick()
{
    // Every tick: repaint on a new frame; stop once no animation shows, until paintEvent restarts
    // it.
    if (PictureFrameChanged(&m_pictureCache, m_pictures))
        update();
    else if (!PictureAnimationShown(&m_pictureCache, m_pictures))
        m_frameTimer.stop(); // hidden, or the picture is gone
}

void THtmlLabel::SetVariant(THtmlVariant variant)
{
    m_variant = variant;
    TextChanged();
}

THtmlDrawResult THtmlLabel::MeasureText(int textWidth) const
{
    return MeasureHTMLText(font(), m_text, QRect(0, 0, WrapWidth(textWidth), unbounded), DrawOptions(), this);
}

int THtmlLabel::WrapWidth(int textWidth) const
{
    textWidth = qMax(0, textWidth);
    // The unbounded width used for auto-sizing skips both the search and the cache.
    if (textWidth >= unbounded)
        return textWidth;
    // Found once per width: every paint and every mouse move's hit test asks again.
    if (textWidth != m_wrapFor) {
        m_wrapFor = textWidth;
        m_wrap = FindWrapWidth(textWidth);
    }
    return m_wrap;
}

int THtmlLabel::FindWrapWidth(int textWidth) const
{
    // A few narrower tries; a single word wider than the area stays as it is.
    int wrap = textWidth;
    for (int tries = 0; tries < 4; ++tries) {
        const int widest = MeasureHTMLText(font(), m_text, QRect(0, 0, wrap, unbounded), DrawOptions(), this).sizeX;
        if (widest <= textWidth)
            return wrap;
        wrap -= widest - textWidth;
        if (wrap <= 0)
            break;
    }
    // Four failed tries or a width down to zero fall back to the plain area width.
    return textWidth;
}

bool THtmlLabel::hasHeightForWidth() const
{
    return m_autoSizing && m_autoSizeType == TAutoSizeType::asVertical;
}

int THtmlLabel::heightForWidth(int width) const
{
    if (!m_autoSizing)
        return -1;
    // Example: width 300 with no frames wraps at 300; one line of height h gives h + 6.
    const int textWidth = m_autoSizeType == TAutoSizeType::asVertical ? width - 2 * FrameInset() : unbounded;
    return MeasureText(textWidth).sizeY + AutoSizeExtra();
}

QSize THtmlLabel::sizeHint() const
{
    if (!m_autoSizing)
        return QWidget::sizeHint();
    switch (m_autoSizeType) {
    case TAutoSizeType::asVertical: return QSize(width(), heightForWidth(width()));
    case TAutoSizeType::asHorizontal: return QSize(MeasureText(unbounded).sizeX + AutoSizeExtra(), height());
    case TAutoSizeType::asBoth: {
        const THtmlDrawResult measured = MeasureText(unbounded);
        return QSize(measured.sizeX, measured.sizeY) + QSize(AutoSizeExtra(), AutoSizeExtra());
    }
    }
    return QWidget::sizeHint();
}

QSize THtmlLabel::minimumSizeHint() const
{
    // Horizontal and both fix the minimum at the text's size; vertical leaves the minimum at zero
    // since height comes from heightForWidth.
    return m_autoSizing && m_autoSizeType != TAutoSizeType::asVertical ? sizeHint() : QSize(0, 0);
}

void THtmlLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect area = rect();
    const QColor background = ColorToQColor(m_color);
    if (background.isValid())
        painter.fillRect(area, background);
    DrawBevel(painter, area, m_bevelOuter, m_bevelWidth);
    // The border takes the label's own colour; with clNone the colour is invalid, so it only takes
    // room.
    DrawFrame3D(painter, area, m_color, m_color, m_borderWidth);
    DrawBevel(painter, area, m_bevelInner, m_bevelWidth);
    // Matches the last term of FrameInset, so drawing and hit tests share one text area.
    if (m_bevelOuter != TBevelCut::bvNone || m_bevelInner != TBevelCut::bvNone)
        area.adjust(m_bevelWidth, m_bevelWidth, -m_bevelWidth, -m_bevelWidth);

    painter.setFont(font());
    painter.setPen(ColorToQColor(m_fontColor));
    painter.setBrush(background.isValid() ? QBrush(background) : QBrush());
    area.setWidth(WrapWidth(area.width()));
    DrawHTMLText(painter, m_text, area, DrawOptions());
    if (PictureAnimationShown(&m_pictureCache, m_pictures) && !m_frameTimer.isActive())
        m_frameTimer.start();
}

THtmlDrawResult THtmlLabel::HitTest(QPoint point) const
{
    // The same rectangle as the drawing, so that the hand shows where the anchor is drawn.
    const int inset = FrameInset();
    THtmlDrawOptions options = DrawOptions();
    options.mouse = point;
    QRect area = rect().adjusted(inset, inset, -inset, -inset);
    area.setWidth(WrapWidth(area.width()));
    return HitTestHTMLText(font(), m_text, area, options, this);
}

void THtmlLabel::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse = event->position().toPoint();
    const THtmlDrawResult hit = HitTest(m_mouse);
    if (hit.overAnchor) {
        // setCursor only runs when the shape or the hovered anchor changed.
        if (cursor().shape() != Qt::PointingHandCursor || hit.hitHref != m_anchorTarget
            || hit.hitLinkIndex != m_anchorIndex)
            setCursor(Qt::PointingHandCursor);
        m_anchorTarget = hit.hitHref;
        m_anchorRect = hit.hitLinkRect;
        m_anchorIndex = hit.hitLinkIndex;
    } else {
        if (cursor().shape() == Qt::PointingHandCursor)
            unsetCursor();
        m_anchorIndex = -1;
        m_anchorTarget.clear();
        m_anchorRect = QRect(QPoint(-1, -1), QPoint(-1, -1));
    }
    QWidget::mouseMoveEvent(event);
}

void THtmlLabel::leaveEvent(QEvent* event)
{
    // Only the index is reset; the anchor's target and rectangle stay until the next move.
    m_anchorIndex = -1;
    QWidget::leaveEvent(event);
}

void THtmlLabel::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    const THtmlDrawResult hit = HitTest(event->position().toPoint());
    if (!hit.overAnchor)
        return;
    // A set handler takes every target; without one, only web and mail targets open and others are
    // ignored silently.
    if (OnAnchorTarget)
        OnAnchorTarget(hit.hitHref);
    else if (IsWebOrMailTarget(hit.hitHref))
        OpenAnchor(hit.hitHref);
}

void THtmlLabel::OpenAnchor(QString target)
{
    // A file link names a path: only its leading scheme goes, a path may hold the text again.
    if (target.startsWith(QLatin1StringView("file://"), Qt::CaseInsensitive))
        target.remove(0, 7);
    TShellOpener& opener = m_opener ? *m_opener : TShellOpener::Process();
    const quint8 status = opener.ShellOpen(QStringLiteral("open"), target, true);
    // A target the opener did not queue gets the beep and no OnAnchorClick.
    if (status != kShellQueued) {
        if (m_beep)
            m_beep();
        else
            QApplication::beep();
        return;
    }
    // The handler may close the box that owns this label.
    if (OnAnchorClick)
        OnAnchorClick();
}

void THtmlLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // A new font changes every measured width, so the cached wrap width is dropped.
        m_wrapFor = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace qn

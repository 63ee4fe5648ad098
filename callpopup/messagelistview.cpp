/*
 * Draws the mini-HTML lines of a TMessageListModel and handles their anchors, hints, blinking,
 * sorting, sideways scrolling and typed search. The constructor gives the model a measuring
 * callback (MeasureLine), so every line height the model keeps comes from the view's current
 * settings. Setters that change the layout call Remeasure: it clears the widest-line record, has
 * the model measure all lines again and then rebuilds the horizontal scroll bar. Mouse moves,
 * presses and tooltips all go through AnchorAt, which hit-tests a line's HTML at a point. Three
 * timers run the blinking, a delayed remeasure after resizes and the check that hides a hint once
 * the cursor leaves its line; BeginUpdate/EndUpdate keep a counter that holds the scroll-bar work
 * back.
 */
#include "callpopup/messagelistview.h"

#include "uikit/minihtml/htmlhintpopup.h"
#include "callpopup/messagelistdelegate.h"
#include "callpopup/messagelistmodel.h"
#include "callpopup/plaintext.h"
#include "foundation/shell/shellex.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QWindow>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCollator>
#include <QCursor>
#include <QScrollBar>

namespace qn {

TMessageListView::TMessageListView(TMessageListModel& model, QWidget* parent)
    : TRowStackView(parent)
    , m_model(model)
{
    // The object name repeats the LookClass class info that the header declares.
    setObjectName(QStringLiteral("TMessageHTM_ListBox"));
    setModel(&m_model);
    setItemDelegate(new TMessageListDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    // The lambda captures the view, so each height the model asks for is measured with the view's
    // font, width and options at the moment of the call.
    m_model.SetMeasure([this](const QString& text) { return MeasureLine(text); });
    // Off by default; UpdateHorizontalExtent turns the bar on only when a line is wider than the
    // viewport.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The interval is set here, but the timer runs only after SetEnableBlink(true). BlinkTick
    // flips the phase on every fifth tick, so 5 × 100 ms gives 500 ms per phase.
    m_blinkTimer.setInterval(kBlinkTickMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, &TMessageListView::BlinkTick);
    // Single-shot, and resizeEvent does not restart it while it runs, so a burst of resizes is
    // measured once, 500 ms after the first one.
    m_remeasureTimer.setSingleShot(true);
    m_remeasureTimer.setInterval(kRemeasureDelayMs);
    connect(&m_remeasureTimer, &QTimer::timeout, this, &TMessageListView::Remeasure);
    // Repeats while a hint shows; ShowHint starts it and HideHint stops it.
    m_hintWatch.setInterval(kHintWatchMs);
    connect(&m_hintWatch, &QTimer::timeout, this, &TMessageListView::WatchHint);
    // The list background and text take the window colours instead of the widget style's defaults.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ColorToQColor(clWindow));
    colors.setColor(QPalette::Text, ColorToQColor(clWindowText));
    setPalette(colors);
}

TMessageListView::~TMessageListView()
{
    // m_hint is created without a parent in ShowHint, so the view deletes it. If the popup is
    // already gone, the QPointer is null and deleting null does nothing.
    delete m_hint;
}

void TMessageListView::SetImages(const TImageList* images)
{
    m_images = images;
    // Pictures change how tall and how wide a line renders, so every line is measured again.
    Remeasure();
}

void TMessageListView::SetEllipsis(bool on)
{
    m_ellipsis = on;
    Remeasure();
    viewport()->update();
}

void TMessageListView::SetUrlColor(TColor color)
{
    // Colours only change the painting, so a repaint is enough and no line is measured again.
    m_urlColor = color;
    viewport()->update();
}

void TMessageListView::SetShadowColor(TColor color)
{
    m_shadowColor = color;
    viewport()->update();
}

void TMessageListView::SetShadowOffset(int offset)
{
    m_shadowOffset = offset;
    viewport()->update();
}

void TMessageListView::SetPictureContainer(const TPictureContainer* container)
{
    m_pictures = container;
    Remeasure();
}

void TMessageListView::SetShowFocus(bool on)
{
    m_showFocus = on;
    viewport()->update();
}

void TMessageListView::SetShowSelection(bool on)
{
    m_showSelection = on;
    viewport()->update();
}

void TMessageListView::SetAutoItemHeight(bool on)
{
    m_autoItemHeight = on;
    Remeasure();
}

void TMessageListView::SetItemHeight(int height)
{
    // A negative height becomes 0. With auto heights on, MeasureLine never returns m_itemHeight,
    // so the value is only stored until SetAutoItemHeight(false) measures with it.
    m_itemHeight = qMax(0, height);
    if (!m_autoItemHeight)
        Remeasure();
}

void TMessageListView::SetLineSpacing(int spacing)
{
    m_lineSpacing = spacing;
    Remeasure();
}

void TMessageListView::SetMultiline(bool on)
{
    m_multiline = on;
    Remeasure();
}

void TMessageListView::SetScrollHorizontal(bool on)
{
    m_scrollHorizontal = on;
    Remeasure();
    UpdateHorizontalExtent();
    // TextRect depends on the scroll mode, so all visible text moves.
    viewport()->update();
}

void TMessageListView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing. Only the call that brings the
    // count to zero works out the extent: Begin, Begin, End (count 1, nothing happens), End (count
    // 0, the extent is worked out).
    if (m_updates > 0 && --m_updates == 0)
        UpdateHorizontalExtent();
}

void TMessageListView::SetSorted(bool on)
{
    // Sorting happens only when the flag goes from off to on. Setting it on again, or off, only
    // stores the flag, and lines added later are not put in order.
    const bool sortNow = on && !m_sorted;
    m_sorted = on;
    if (!sortNow)
        return;
    // A fixed German-locale collator is used, not the system locale, so the order does not depend
    // on the machine's language settings.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    const bool byHtml = m_sortWithHtml;
    m_model.Sort([&collator, byHtml](const QString& a, const QString& b) {
        // With markup the tags are compared as text. In the test, "<b>Zeta</b>" sorts before
        // "<i>alpha</i>", which sorts before "Beta". qn:: picks the free function rather than this
        // class's PlainText(int).
        return byHtml ? collator.compare(a, b) < 0 : collator.compare(qn::PlainText(a), qn::PlainText(b)) < 0;
    });
}

QString TMessageListView::PlainText(int index) const
{
    // Valid indexes are 0 to rowCount()-1; -1 and rowCount() both throw.
    if (index < 0 || index >= m_model.rowCount())
        throw EHTMListBoxError(QStringLiteral("Item index out of range"));
    return qn::PlainText(m_model.Text(index));
}

QRect TMessageListView::TextRect(const QRect& lineRect) const
{
    // The text starts 2 px inside the line's left edge.
    QRect rect = lineRect.adjusted(2, 0, 0, 0);
    if (m_scrollHorizontal) {
        // The text moves left by the scroll value and gets the full 4096 px measuring width. For
        // example, with the bar at 50 the left edge is line.left() + 2 - 50.
        rect.moveLeft(rect.left() - horizontalOffset());
        rect.setWidth(kScrollLineWidth);
    }
    return rect;
}

int TMessageListView::horizontalOffset() const
{
    // With sideways scrolling off this reports 0, so a leftover bar value never shifts the text in
    // TextRect.
    return m_scrollHorizontal ? horizontalScrollBar()->value() : 0;
}

void TMessageListView::Remeasure()
{
    // Cleared first so the widths measured with the old settings do not survive; the model's
    // remeasure then builds it up again through MeasureLine.
    m_widest = 0;
    m_model.RemeasureAll();
    UpdateHorizontalExtent();
}

void TMessageListView::UpdateHorizontalExtent()
{
    // Inside BeginUpdate/EndUpdate the extent and the bar stay as they are; the last EndUpdate
    // calls this again.
    if (m_updates > 0)
        return;
    int extent = 0;
    if (m_scrollHorizontal && m_model.rowCount() > 0) {
        // 0 means no line was measured since the last reset. Each line is measured only to update
        // m_widest, and the heights returned are thrown away.
        if (m_widest == 0) {
            for (int row = 0; row < m_model.rowCount(); ++row)
                MeasureLine(m_model.Text(row));
        }
        // A bar appears only if the widest line overflows. For example, with a 296 px viewport and
        // a widest line of 800, the range is 0 to 504 and the page step is 296.
        if (m_widest > viewport()->width())
            extent = m_widest;
    }
    m_extent = extent;
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, qMax(0, extent - viewport()->width()));
    bar->setPageStep(viewport()->width());
    // Without an extent the value goes back to 0, so the text is not left shifted by an old scroll
    // position.
    if (extent == 0)
        bar->setValue(0);
    setHorizontalScrollBarPolicy(extent > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMessageListView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    TRowStackView::rowsInserted(parent, first, last);
    // Measuring the new lines may have raised m_widest, so the bar is rebuilt, unless an update is
    // running.
    UpdateHorizontalExtent();
}

void TMessageListView::doItemsLayout()
{
    TRowStackView::doItemsLayout();
    UpdateHorizontalExtent();
}

void TMessageListView::reset()
{
    // A model reset may replace every line, so the old widest width is dropped before the base
    // class lays the lines out again.
    m_widest = 0;
    TRowStackView::reset();
}

void TMessageListView::SetEnableBlink(bool on)
{
    if (on)
        m_blinkTimer.start();
    else
        m_blinkTimer.stop();
}

void TMessageListView::SetComponentStyle(int style)
{
    // 0 to 3 set a single flat colour, 4 and 5 a two-part gradient with mirrored halves and a
    // frame, 6 and 7 the system highlight colours.
    if (style >= 0 && style <= 3) {
        m_selection.SetBorderColor(clNone);
        m_selection.SetColorFrom(0xC2EEFF);
        m_selection.SetColorTo(clNone);
        m_selection.SetColorMirrorFrom(clNone);
        m_selection.SetColorMirrorTo(clNone);
        m_selectionFontColor = clBlack;
    } else if (style == 4 || style == 5) {
        m_selection.SetBorderColor(clSilver);
        m_selection.SetColorFrom(0xEBFDFF);
        m_selection.SetColorTo(0xABEBFF);
        m_selection.SetColorMirrorFrom(0x69D6FF);
        m_selection.SetColorMirrorTo(0x96E4FF);
        m_selectionFontColor = clBlack;
    } else if (style == 6 || style == 7) {
        m_selection.SetBorderColor(clNone);
        m_selection.SetColorFrom(clHighlight);
        m_selection.SetColorTo(clNone);
        m_selection.SetColorMirrorFrom(clNone);
        m_selection.SetColorMirrorTo(clNone);
        m_selectionFontColor = clHighlightText;
    } else {
        // Any other number, negative ones included, keeps the current colours and skips the
        // repaint.
        return;
    }
    viewport()->update();
}

int TMessageListView::MeasureLine(const QString& text) const
{
    // With neither auto heights nor sideways scrolling, nothing is rendered and every line gets
    // the fixed height.
    if (!m_autoItemHeight && !m_scrollHorizontal)
        return m_itemHeight;
    // Lines wrap at 4096 px when scrolling sideways, otherwise at the viewport width minus 4. The
    // minimum of 1 keeps the rectangle valid while the viewport has no width yet.
    const int width = m_scrollHorizontal ? kScrollLineWidth : qMax(1, viewport()->width() - 4);
    THtmlDrawOptions options = TMessageListDelegate::Options(*this);
    options.measureOnly = true;
    // The very tall rectangle keeps the measured height from being clipped by the area.
    const THtmlDrawResult size = MeasureHTMLText(font(), text, QRect(0, 0, width, 100000), options, viewport());
    if (m_scrollHorizontal)
        m_widest = qMax(m_widest, size.sizeX + 6);
    if (!m_autoItemHeight)
        return m_itemHeight;
    int height = size.sizeY;
    // A viewport that has no height yet (before the first show) does not limit the height.
    if (viewport()->height() > 0)
        height = qMin(height, viewport()->height());
    height = qMin(height, kMaxTextHeight);
    // For example, text that renders 300 px tall in a 400 px viewport gives min(300, 400) = 300,
    // then min(300, 251) = 251, and 255 is returned, as the 40-row test expects.
    return height + 4;
}

QString TMessageListView::AnchorAt(const QPoint& point, int* row) const
{
    const QModelIndex index = indexAt(point);
    // The row is written even for a point below the last line; an invalid index reports row -1.
    if (row)
        *row = index.row();
    if (!index.isValid())
        return {};
    THtmlDrawOptions options = TMessageListDelegate::Options(*this);
    options.mouse = point;
    // The hit test uses TextRect, so the 2 px inset and the horizontal scroll offset apply just as
    // they do for the painting.
    const THtmlDrawResult hit
        = HitTestHTMLText(font(), m_model.Text(index.row()), TextRect(visualRect(index)), options, viewport());
    return hit.overAnchor ? hit.hitHref : QString();
}

void TMessageListView::BlinkTick()
{
    // An empty list neither advances the tick count nor redraws.
    if (m_model.rowCount() == 0)
        return;
    // Animated pictures are checked on every 100 ms tick, not just on blink steps. The whole
    // viewport and any open hint are redrawn, because a picture may be on any line.
    if (PictureFrameChanged(&m_pictureCache, m_pictures)) {
        viewport()->update();
        if (m_hint)
            m_hint->update();
    }
    // The phase flips on ticks 5, 10, 15 and so on: starting on, it is off after five ticks and on
    // again after ten.
    if (++m_blinkTicks % 5 != 0)
        return;
    m_blinkOn = !m_blinkOn;
    // Only the visible lines that blink are drawn again.
    const QModelIndex first = indexAt(QPoint(1, 1));
    if (!first.isValid())
        return;
    for (int row = first.row(); row < m_model.rowCount(); ++row) {
        const QRect rect = visualRect(m_model.index(row));
        // Rows after the first one that starts below the viewport cannot be visible, so the loop
        // stops there.
        if (rect.top() > viewport()->height())
            break;
        if (m_model.Blinks(row))
            viewport()->update(rect);
    }
}

void TMessageListView::mousePressEvent(QMouseEvent* event)
{
    int row = -1;
    // A press beside any anchor keeps the normal selection behaviour of the base class.
    const QString anchor = AnchorAt(event->position().toPoint(), &row);
    if (anchor.isEmpty()) {
        TRowStackView::mousePressEvent(event);
        return;
    }
    // The clicked line is selected whatever happens to the anchor.
    setCurrentIndex(m_model.index(row));
    // Web and mail targets go to the shell opener, which refuses every other kind.
    if (anchor.contains(QLatin1StringView("://")) || anchor.contains(QLatin1StringView("mailto:"), Qt::CaseInsensitive)) {
        // A set opener is used, otherwise the process-wide one.
        TShellOpener& opener = m_opener ? *m_opener : TShellOpener::Process();
        opener.ShellOpen(QStringLiteral("open"), anchor, false);
    } else {
        // Any anchor without "://" or "mailto:" goes to the owner with its row.
        Q_EMIT AnchorClicked(row, anchor);
    }
    // The base press handling is skipped for anchor clicks, so the index set above stays current.
    event->accept();
}

void TMessageListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The previous point shows whether the mouse changed lines, which closes a line hint.
    const QPoint previous = m_mouse;
    m_mouse = point;
    int row = -1;
    const QString anchor = AnchorAt(point, &row);
    if (m_itemHint && row != indexAt(previous).row())
        HideHint();
    // The same anchor text on another row also counts as a change, so the owner gets an exit and
    // an enter for it.
    if (anchor != m_hoverAnchor || row != m_hoverRow) {
        LeaveAnchor();
        if (!anchor.isEmpty()) {
            m_hoverAnchor = anchor;
            m_hoverRow = row;
            viewport()->setCursor(Qt::PointingHandCursor);
            Q_EMIT AnchorEntered(row, anchor);
        }
    }
    if (row >= 0)
        viewport()->update(visualRect(m_model.index(row)));
    TRowStackView::mouseMoveEvent(event);
}

void TMessageListView::LeaveAnchor()
{
    // Without an entered anchor there is nothing to leave, so no exit is signalled without an
    // enter.
    if (m_hoverAnchor.isEmpty())
        return;
    HideHint();
    viewport()->unsetCursor();
    // The hover state is cleared before the signal, so a slot that calls back into the view sees
    // no anchor hovered.
    const QString anchor = std::exchange(m_hoverAnchor, QString());
    Q_EMIT AnchorExited(std::exchange(m_hoverRow, -1), anchor);
}

bool TMessageListView::viewportEvent(QEvent* event)
{
    // Tooltip events open the HTML hint instead. Returning true keeps the base class from showing
    // its own plain tooltip.
    if (event->type() == QEvent::ToolTip) {
        ShowHint(static_cast<QHelpEvent*>(event)->pos());
        return true;
    }
    // A hint opening under the mouse makes the window system report a leave while the mouse
    // still rests on the line: the hint stays. The next move enters again.
    if (event->type() == QEvent::Leave && !viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
        LeaveAnchor();
        HideHint();
    }
    return TRowStackView::viewportEvent(event);
}

void TMessageListView::ShowHint(const QPoint& point)
{
    QString text;
    QPoint at;
    int row = -1;
    // Anchor hints take priority; a line hint is used only when no enabled anchor hint applies.
    const QString anchor = m_anchorHint ? AnchorAt(point, &row) : QString();
    if (!anchor.isEmpty()) {
        text = anchor;
        // The handler may rewrite the text. If it empties the text, the hint is hidden below.
        if (OnAnchorHint)
            OnAnchorHint(row, text);
        // An anchor hint sits 10 px right of and 10 px above the mouse point.
        at = point + QPoint(10, -10);
    } else if (m_itemHint && indexAt(point).isValid()) {
        const QModelIndex index = indexAt(point);
        // Without HTML hints the plain text is escaped, so characters such as "<" show literally
        // in the HTML popup.
        text = m_htmlHint ? m_model.Text(index.row()) : qn::PlainText(m_model.Text(index.row())).toHtmlEscaped();
        // A line hint is placed over the line's top-left corner.
        at = visualRect(index).topLeft();
    }
    if (text.isEmpty()) {
        HideHint();
        return;
    }
    // Created on first use without a parent and kept for later hints.
    if (!m_hint)
        m_hint = new THtmlHintPopup;
    m_hint->ShowText(text, viewport()->mapToGlobal(at), TMessageListDelegate::Options(*this));
    // The row under the point is what WatchHint checks the cursor against, for anchor and line
    // hints alike.
    m_hintRow = indexAt(point).row();
    m_hintWatch.start();
}

void TMessageListView::HideHint()
{
    // The watch stops first, so no tick arrives for a hint that is already closed.
    m_hintWatch.stop();
    m_hintRow = -1;
    if (m_hint)
        m_hint->hide();
}

// After the leave that the hint's opening caused, the window system may report none when
// the mouse jumps out of the window: the hint goes once the cursor is off its line.
void TMessageListView::WatchHint()
{
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    // The hint goes when the view is hidden, when the cursor leaves the viewport or moves to
    // another row, or when the popup was closed some other way.
    const bool overLine = isVisible() && viewport()->rect().contains(at) && indexAt(at).row() == m_hintRow;
    if (!overLine || !m_hint || !m_hint->isVisible())
        HideHint();
}

bool TMessageListView::AcceptsDrop(const QMimeData* data, Qt::DropActions actions)
{
    // A null mime object is refused; a drag needs text and must allow copying.
    return data != nullptr && data->hasText() && actions.testFlag(Qt::CopyAction);
}

void TMessageListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering runs the same check as moving, so a refused drag never shows the copy cursor.
    dragMoveEvent(event);
}

void TMessageListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptsDrop(event->mimeData(), event->possibleActions())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMessageListView::dropEvent(QDropEvent* event)
{
    // The drop is accepted as a copy, but nothing is added to the list.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMessageListView::focusInEvent(QFocusEvent* event)
{
    // Each focus gain starts a new typed search.
    m_searchText.clear();
    TRowStackView::focusInEvent(event);
}

void TMessageListView::resizeEvent(QResizeEvent* event)
{
    TRowStackView::resizeEvent(event);
    // A list whose window is not on the screen yet (its first layout comes with the show)
    // measures at once: its lines were measured for a size it never had.
    const QWindow* shownIn = window()->windowHandle();
    // Without a native window or an exposed one, the lines are measured at once. Otherwise the
    // single-shot timer gathers the resizes into one remeasure.
    if (!shownIn || !shownIn->isExposed())
        Remeasure();
    else if (!m_remeasureTimer.isActive())
        m_remeasureTimer.start();
}

void TMessageListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Esc and the keys that move through the list (Home, End, the arrows, page up and down).
    if (key == Qt::Key_Escape || (key >= Qt::Key_Home && key <= Qt::Key_PageDown)) {
        m_searchText.clear();
        TRowStackView::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Backspace) {
        // The last typed character is dropped and the shorter text is searched again with no new
        // key.
        m_searchText.chop(1);
        Search({});
        return;
    }
    const QString typed = event->text();
    // Only single characters from 32 to 255 search; other keys and control characters go to the
    // base class.
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0).unicode() <= 255) {
        Search(typed);
        return;
    }
    TRowStackView::keyPressEvent(event);
}

void TMessageListView::Search(const QString& key)
{
    // Incremental search appends the key. Otherwise the key replaces the text, and an empty key
    // (from Backspace) keeps it.
    if (m_incrLookup)
        m_searchText += key;
    else if (!key.isEmpty())
        m_searchText = key;
    auto find = [this](const QString& start, int from) {
        for (int row = qMax(from, 0); row < m_model.rowCount(); ++row) {
            if (qn::PlainText(m_model.Text(row)).startsWith(start, Qt::CaseInsensitive))
                return row;
        }
        return -1;
    };
    // The search starts at the selected row itself, so a line that still matches a longer prefix
    // stays selected.
    const int selected = currentIndex().isValid() ? currentIndex().row() : 0;
    int hit = (currentIndex().isValid() || m_incrLookup) ? find(m_searchText, selected) : -1;
    // Nothing matches from the selection down, so the search starts again at the top.
    if (hit < 0)
        hit = find(m_searchText, 0);
    // No line starts with the grown text, so the search starts over with just the new key. For
    // example, after "b" and Down emptied the text, "e" alone finds the line that starts with E.
    if (hit < 0 && m_incrLookup && !key.isEmpty()) {
        m_searchText = key;
        hit = find(m_searchText, 0);
    }
    // Without a match the selection stays where it was.
    if (hit >= 0)
        setCurrentIndex(m_model.index(hit));
}

} // namespace qn

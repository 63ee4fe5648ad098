#pragma once

#include "callpopup/rowstackview.h"
#include "foundation/base/exception.h"
#include "uikit/colors.h"
#include "uikit/minihtml/htmlpictures.h"
#include "uikit/paint/drawgradientstyle.h"

#include <QPointer>
#include <QTimer>

#include <functional>

class QMimeData;

namespace qn {

class TImageList;
class TMessageListModel;
class TPictureContainer;
class TShellOpener;
class THtmlHintPopup;

// A line index outside the list.
class EHTMListBoxError : public Exception {
public:
    using Exception::Exception;
};

// The notifier's list: owner-drawn mini-HTML lines whose heights follow their text, a
// gradient selection, anchors that open web and mail targets through the shell opener (any
// other anchor is signalled), lines with a blink tag that blink, hints painted by the
// mini-HTML renderer and an incremental search by the typed start of a line.
class TMessageListView : public TRowStackView {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TMessageHTM_ListBox")
public:
    static constexpr int kMaxTextHeight = 251;
    static constexpr int kBlinkTickMs = 100;
    static constexpr int kRemeasureDelayMs = 500;
    static constexpr int kHintWatchMs = 100;
    // The width a line may take when the list scrolls sideways.
    static constexpr int kScrollLineWidth = 4096;

    explicit TMessageListView(TMessageListModel& model, QWidget* parent = nullptr);
    ~TMessageListView() override;

    TMessageListModel& Lines() const { return m_model; }

    void SetImages(const TImageList* images);
    const TImageList* Images() const { return m_images; }
    void SetEllipsis(bool on);
    bool Ellipsis() const { return m_ellipsis; }
    void SetEnableBlink(bool on);
    bool BlinkPhase() const { return m_blinkOn; }
    void SetHtmlHint(bool on) { m_htmlHint = on; }
    void SetItemHint(bool on) { m_itemHint = on; }
    void SetAnchorHint(bool on) { m_anchorHint = on; }
    void SetIncrLookup(bool on) { m_incrLookup = on; }
    void SetShellOpener(TShellOpener* opener) { m_opener = opener; }
    // The selection colours of the presets: 0-3 light yellow, 4-5 the two-part gradient with
    // a silver frame, 6-7 the highlight colour; higher numbers change nothing.
    void SetComponentStyle(int style);

    const TDrawGradientStyle& SelectionColors() const { return m_selection; }
    TColor SelectionFontColor() const { return m_selectionFontColor; }
    void SetUrlColor(TColor color);
    TColor UrlColor() const { return m_urlColor; }
    void SetShadowColor(TColor color);
    TColor ShadowColor() const { return m_shadowColor; }
    void SetShadowOffset(int offset);
    int ShadowOffset() const { return m_shadowOffset; }
    // Named pictures of the lines' IMG tags; the caller keeps the container alive.
    void SetPictureContainer(const TPictureContainer* container);
    const TPictureContainer* PictureContainer() const { return m_pictures; }
    // The lines' pictures addressed with "://" (the folders they may come from are the
    // owner's to allow).
    THtmlPictureCache& PictureCache() const { return m_pictureCache; }
    // The focus frame on the focused line, and the selection colours on selected lines.
    void SetShowFocus(bool on);
    bool ShowFocus() const { return m_showFocus; }
    void SetShowSelection(bool on);
    bool ShowSelection() const { return m_showSelection; }
    QPoint MousePosition() const { return m_mouse; }

    // Line heights follow the text (the default) or are all ItemHeight.
    void SetAutoItemHeight(bool on);
    bool AutoItemHeight() const { return m_autoItemHeight; }
    void SetItemHeight(int height);
    int ItemHeight() const { return m_itemHeight; }
    // Kept for the lines' layout; each change measures the lines again.
    void SetLineSpacing(int spacing);
    int LineSpacing() const { return m_lineSpacing; }
    void SetMultiline(bool on);
    bool Multiline() const { return m_multiline; }

    // Lines as wide as they need (up to 4096 px) with a horizontal scroll bar when the widest
    // is wider than the list.
    void SetScrollHorizontal(bool on);
    bool ScrollHorizontal() const { return m_scrollHorizontal; }
    // The width the horizontal scroll bar covers: the widest line, 0 without a bar.
    int HorizontalExtent() const { return m_extent; }
    // While an update runs the horizontal extent stays; the last EndUpdate works it out.
    void BeginUpdate() { ++m_updates; }
    void EndUpdate();

    // Setting it sorts the lines once, by their plain text or (SortWithHTML) their markup,
    // each line keeping its record.
    void SetSorted(bool on);
    bool Sorted() const { return m_sorted; }
    void SetSortWithHTML(bool on) { m_sortWithHtml = on; }
    bool SortWithHTML() const { return m_sortWithHtml; }

    // The line without markup; EHTMListBoxError "Item index out of range" outside the lines.
    QString PlainText(int index) const;
    // Where a line's text goes inside its rectangle: 2 px in, moved with the horizontal scroll.
    QRect TextRect(const QRect& lineRect) const;

    // May change the hint shown for an anchor (row, anchor).
    std::function<void(int row, QString& anchor)> OnAnchorHint;

    // Height of a line's text as the list draws it: its rendered height, at most the client
    // height and 251, plus 4.
    int MeasureLine(const QString& text) const;
    // The anchor under a point of the viewport, and its line; empty when none.
    QString AnchorAt(const QPoint& point, int* row = nullptr) const;
    // Text dragged over the list that may be copied: the drag shows the copy cursor, and a
    // drop does nothing.
    static bool AcceptsDrop(const QMimeData* data, Qt::DropActions actions);
    // Runs one step of the blink timer (tests drive it directly): redraws the list when an
    // animated picture moved on, and every fifth step the lines that blink.
    void BlinkTick();
    // Measures every line again and works out the horizontal extent.
    void doItemsLayout() override;
    void reset() override;

Q_SIGNALS:
    void AnchorClicked(int row, const QString& anchor);
    void AnchorEntered(int row, const QString& anchor);
    void AnchorExited(int row, const QString& anchor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    int horizontalOffset() const override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowHint(const QPoint& viewportPoint);
    void HideHint();
    void WatchHint();
    void LeaveAnchor();
    void Search(const QString& key);
    void Remeasure();
    void UpdateHorizontalExtent();

    TMessageListModel& m_model;
    const TImageList* m_images = nullptr;
    TShellOpener* m_opener = nullptr;
    TDrawGradientStyle m_selection;
    TColor m_selectionFontColor = clHighlightText;
    TColor m_urlColor = 0xFF0000;
    TColor m_shadowColor = 0x808080;
    int m_shadowOffset = 1;
    const TPictureContainer* m_pictures = nullptr;
    mutable THtmlPictureCache m_pictureCache;
    bool m_showFocus = true;
    bool m_showSelection = true;
    bool m_autoItemHeight = true;
    int m_itemHeight = 16;
    int m_lineSpacing = 0;
    bool m_multiline = false;
    bool m_scrollHorizontal = false;
    bool m_sorted = false;
    bool m_sortWithHtml = false;
    int m_updates = 0;
    int m_extent = 0;
    // The widest line measured since the last full measure, plus 6; 0 when none.
    mutable int m_widest = 0;
    bool m_ellipsis = false;
    bool m_htmlHint = false;
    bool m_itemHint = false;
    bool m_anchorHint = false;
    bool m_incrLookup = false;
    bool m_blinkOn = true;
    int m_blinkTicks = 0;
    QTimer m_blinkTimer;
    QTimer m_remeasureTimer;
    QPoint m_mouse;
    QString m_hoverAnchor;
    int m_hoverRow = -1;
    QString m_searchText;
    QPointer<THtmlHintPopup> m_hint;
    // The line the hint shows; while it shows, the cursor is checked against it.
    int m_hintRow = -1;
    QTimer m_hintWatch;
};

} // namespace qn

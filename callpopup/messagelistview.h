#pragma once

#include "callpopup/rowstackview.h"
#include "uikit/colors.h"
#include "uikit/paint/drawgradientstyle.h"

#include <QPointer>
#include <QTimer>

class QMimeData;

namespace qn {

class TImageList;
class TMessageListModel;
class TShellOpener;
class THtmlHintPopup;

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
    TColor UrlColor() const { return m_urlColor; }
    QPoint MousePosition() const { return m_mouse; }

    // Height of a line's text as the list draws it: its rendered height, at most the client
    // height and 251, plus 4.
    int MeasureLine(const QString& text) const;
    // The anchor under a point of the viewport, and its line; empty when none.
    QString AnchorAt(const QPoint& point, int* row = nullptr) const;
    // Text dragged over the list that may be copied: the drag shows the copy cursor, and a
    // drop does nothing.
    static bool AcceptsDrop(const QMimeData* data, Qt::DropActions actions);
    // Runs one step of the blink timer (tests drive it directly).
    void BlinkTick();

Q_SIGNALS:
    void AnchorClicked(int row, const QString& anchor);
    void AnchorEntered(int row, const QString& anchor);
    void AnchorExited(int row, const QString& anchor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowHint(const QPoint& viewportPoint);
    void LeaveAnchor();
    void Search(const QString& key);

    TMessageListModel& m_model;
    const TImageList* m_images = nullptr;
    TShellOpener* m_opener = nullptr;
    TDrawGradientStyle m_selection;
    TColor m_selectionFontColor = clHighlightText;
    TColor m_urlColor = 0xFF0000;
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
};

} // namespace qn

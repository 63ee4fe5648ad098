/*
 * Builds the notifier window and implements INotifierView for notification processing. Lines live
 * in m_lines, the model that TMessageListView shows; BeginUpdate and EndUpdate bracket a batch,
 * and ShowNotifier restarts the auto-hide countdown before it shows or repaints. TNotifierAutoHide
 * reaches the window only through the callbacks passed in the constructor: its fade sets opacity
 * and title, and its end calls HideAndClear. The viewport's event filter passes mouse moves to the
 * countdown and turns a left press beside a link plus a long enough move into a line drag. Show
 * and hide events load and save the window's size under kGeometryName.
 */
#include "callpopup/notifierwindow.h"

#include "callpopup/basisaccounts.h"
#include "callpopup/linedrag.h"
#include "callpopup/messagelistview.h"
#include "callpopup/notifiermenu.h"
#include "callpopup/notifierpictures.h"
#include "callpopup/plaintext.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/dialogs/messageboxes.h"
#include "foundation/files/folders.h"
#include "uikit/screens/monitorlayout.h"
#include "uikit/windows/formgeometry.h"
#include "uikit/windows/placeatcursor.h"
#include "uikit/windows/sizegrip.h"
#include "uikit/windows/windowdrag.h"
#include "uikit/screens/formplacement.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMouseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QToolButton>

namespace qn {

namespace {

// The lines shown, with the callers' numbers: off unless switched on for a test or a search.
Q_LOGGING_CATEGORY(lcLines, "qn.callpopup.lines", QtInfoMsg)

// The margins around the list: left, under the title, right, bottom.
constexpr int kMarginLeft = 12;
constexpr int kMarginTop = 8;
constexpr int kMarginRight = 8;
constexpr int kMarginBottom = 8;
constexpr TColor kGradientInactiveCaption = SystemColor(28);
// The key prefix of the stored placement; the test reads QNNotifier.Width, Height, Left and Top
// back.
const QString kGeometryName = QStringLiteral("QNNotifier");

QFont TitleFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    font.setBold(true);
    return font;
}

} // namespace

// The auto-hide cursor callback calls m_cursor at the moment of use instead of copying it, so a
// reader set later with SetCursorReader is the one the countdown reads. m_cursor is declared
// before m_autoHide and is built first. The setTitle callback uses m_title, which exists only once
// the label below is created, before SetSeconds and Restart run at the end.
TQNNotifier::TQNNotifier(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_pictures(NotifierPictures())
    , m_cursor([]() -> std::optional<QPoint> { return QCursor::pos(); })
    , m_autoHide(
          {.visible = [this] { return isVisible(); },
              .setAlpha = [this](int alpha) { setWindowOpacity(alpha / 255.0); },
              .setTitle = [this](const QString& title) { m_title->setText(title); },
              .hideAndClear = [this] { HideAndClear(); }},
          [this] { return m_cursor(); })
    , m_geometryFolder(GetClientRoot())
    , m_dragStarter([](QDrag& drag) { drag.exec(Qt::CopyAction); })
{
    setObjectName(QStringLiteral("QNNotifier"));
    setWindowTitle(QStringLiteral("Meldungen und Nachrichten"));
    // The test expects MainForm() to be this window once it is constructed.
    SetMainForm(this);
    // A notification shows the window without taking the focus from the user's window; eventFilter
    // activates it only on a press.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window is hardly ever active (it never takes the focus by itself): its hints show anyway.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    setFont(font);
    setAutoFillBackground(true);

    m_titlePanel = new QWidget(this);
    m_titlePanel->setObjectName(QStringLiteral("TOPP"));
    m_titlePanel->setFixedHeight(kTitleHeight);
    m_titlePanel->setAutoFillBackground(true);
    m_title = new QLabel(QStringLiteral("Meldungen"), m_titlePanel);
    m_title->setObjectName(QStringLiteral("Lb"));
    m_title->setFont(TitleFont());
    m_hideButton = new QToolButton(m_titlePanel);
    m_hideButton->setObjectName(QStringLiteral("FHIDE"));
    m_hideButton->setAutoRaise(true);
    // 25 x 22 px: it fits the 25 px panel together with the row's 2 px top and 1 px bottom
    // margins.
    m_hideButton->setFixedSize(kTitleHeight, kTitleHeight - 3);
    m_hideButton->setText(QStringLiteral("\u2715"));
    m_hideButton->setToolTip(QStringLiteral("Ausblenden"));
    m_hideButton->setFocusPolicy(Qt::NoFocus);
    auto* titleRow = new QHBoxLayout(m_titlePanel);
    titleRow->setContentsMargins(kMarginLeft, 2, 1, 1);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_hideButton);
    // The hide button clears the lines as well; a close or a minimise only hides the window.
    connect(m_hideButton, &QToolButton::clicked, this, &TQNNotifier::HideAndClear);

    m_list = new TMessageListView(m_lines, this);
    m_list->SetImages(&m_pictures);
    // Pictures named by path come from the folder of the account templates or the client root.
    m_list->PictureCache().setAllowedFolders({HelperFolder(), GetClientRoot()});
    m_list->SetEllipsis(true);
    m_list->SetEnableBlink(true);
    m_list->SetHtmlHint(true);
    m_list->SetItemHint(true);
    m_list->SetComponentStyle(5);
    QFont listFont = font;
    listFont.setPointSize(9);
    m_list->setFont(listFont);
    // An item view gets its mouse events on its viewport, so the filter sits there, and
    // eventFilter tells list events apart by comparing with this viewport.
    m_list->viewport()->installEventFilter(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menu = new TTAPIPopupMenu(
        [this](TNotifierMenuTag tag) {
            if (tag == TNotifierMenuTag::AskHideTime)
                AskHideTime();
        },
        this);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // The component is set again before every popup; the point arrives in viewport coordinates
        // and is mapped from the viewport, not from the view.
        m_menu->SetPopupComponent(m_list);
        m_menu->Popup(m_list->viewport()->mapToGlobal(point));
    });

    // Row 0 holds the title across all three columns, rows 1 and 3 are the top and bottom margins,
    // and row 2 is left margin, list, right margin. The layout's own margins are zero, so the
    // title reaches the window's edges.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_titlePanel, 0, 0, 1, 3);
    grid->addItem(new QSpacerItem(0, kMarginTop, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 1);
    grid->addItem(new QSpacerItem(kMarginLeft, 0, QSizePolicy::Fixed), 2, 0);
    grid->addWidget(m_list, 2, 1);
    grid->addItem(new QSpacerItem(kMarginRight, 0, QSizePolicy::Fixed), 2, 2);
    grid->addItem(new QSpacerItem(0, kMarginBottom, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 1);
    new TSizeGrip(this, TSizeGripStyle::XP);
    // The title and the free margins move the window; a press there counts as the user's.
    auto* drag = new TWindowDrag(this);
    drag->AddHandle(this);
    drag->AddHandle(m_titlePanel);
    drag->AddHandle(m_title);
    // A press on a handle tells the countdown and activates the window; the test finds the
    // countdown stopped after such a press.
    drag->SetOnPress([this] {
        m_autoHide.TitlePressed();
        activateWindow();
    });

    // PlaceTopRight uses width(), so the design size must be set first. SetOwnColours follows the
    // setup hook so that the look cannot override the window's own colours.
    resize(kDesignSize);
    PlaceTopRight();
    CallFormSetupHook(this, 1);
    SetOwnColours();
    // Restart comes after the stored hide time is set; with nothing stored, the test finds the
    // countdown not counting.
    m_autoHide.SetSeconds(ReadAutoHideSeconds());
    m_autoHide.Restart();
}

TQNNotifier::~TQNNotifier() = default;

void TQNNotifier::SetOwnColours()
{
    // After the look: no look rule may make the title unreadable.
    QPalette colors = palette();
    // This colour shows in the margins around the list; the test reads it at pixel (8, 100).
    colors.setColor(QPalette::Window, ColorToQColor(kGradientInactiveCaption));
    setPalette(colors);
    QPalette black = m_titlePanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    black.setColor(QPalette::Button, Qt::black);
    black.setColor(QPalette::ButtonText, Qt::white);
    m_titlePanel->setPalette(black);
    // The label and the button get their own palettes as well, because roles that the look set on
    // them directly are not replaced by the panel's palette.
    for (QWidget* part : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_hideButton)}) {
        QPalette own = part->palette();
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
            own.setColor(role, Qt::black);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
            own.setColor(role, Qt::white);
        part->setPalette(own);
    }
}

void TQNNotifier::PlaceTopRight()
{
    const TMonitorLayout monitors = ReadMonitorLayout();
    // With no monitor reported, the window stays where it is.
    if (monitors.isEmpty())
        return;
    const QRect work = monitors.front().workArea;
    // Example: a work area at (0, 0) that is 1920 wide and a window 377 wide give x = 1920 - 377 -
    // 5 = 1538, so the right edge is 1914, that is work.right() - 5.
    move(work.left() + work.width() - width() - 5, work.top() + 5);
}

void TQNNotifier::UpdateMask()
{
    // Rounded corners; the region starts 5 px in, as the window always had it.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(5, 5, width() - 5, height() - 5), 2.5, 2.5);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void TQNNotifier::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The mask is in pixels and has to follow every size change; the viewport is repainted for the
    // new width.
    UpdateMask();
    m_list->viewport()->update();
}

void TQNNotifier::ShowNotifier()
{
    // The countdown restarts even when the window is already shown; in the test a notification
    // during the fade brings back the title and raises the opacity again.
    m_autoHide.Restart();
    // A minimised window can still count as visible until the queued HideMinimised has run; it
    // takes the show path below.
    if (isVisible() && !isMinimized()) {
        m_list->viewport()->update();
        return;
    }
    // Shown again normal, never iconic, and on top of the other windows. (Under X11 leaving
    // the minimised state maps the window: only now, when it is to be seen.)
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
}

void TQNNotifier::ClearItems()
{
    m_lines.Clear();
}

void TQNNotifier::HideAndClear()
{
    hide();
    ClearItems();
}

void TQNNotifier::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system; only a show by the program loads the
    // stored size (kPlaceSizeOnly) and places the window, so the stored position is never applied.
    if (event->spontaneous())
        return;
    LoadFormPlacement(this, m_geometryFolder, kGeometryName, -1, kPlaceSizeOnly);
    PlaceFormAtCursor(this, false);
}

void TQNNotifier::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Every hide by the program saves the placement: close, the hide button, a minimise and the
    // end of the fade. The countdown stops on any hide.
    if (!event->spontaneous())
        SaveFormPlacement(this, m_geometryFolder, kGeometryName, -1, false);
    m_autoHide.Stop();
}

bool TQNNotifier::eventFilter(QObject* watched, QEvent* event)
{
    const bool list = watched == m_list->viewport();
    switch (event->type()) {
    case QEvent::MouseMove: {
        if (!list)
            break;
        m_autoHide.MouseMovedOverList();
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // m_pressPoint exists only after a left press beside a link. Example: with a drag distance
        // of 10, a press at (20, 10) and a move to (26, 14) give 6 + 4 = 10 and start the drag.
        if (m_pressPoint && (mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - *m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag so that one press starts at most one drag; returning true
            // keeps this move from the list.
            m_pressPoint.reset();
            StartItemDrag();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // Only a click takes the focus: the window never steals it from a passing mouse.
        activateWindow();
        if (list && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A press on a link opens it and drags nothing.
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            // A press on a link leaves m_pressPoint empty, so no drag follows and the list opens
            // the link.
            if (m_list->AnchorAt(point).isEmpty())
                m_pressPoint = point;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Any release ends the chance of a drag, so a later move with the button held again needs
        // a new press.
        m_pressPoint.reset();
        break;
    default:
        break;
    }
    // Every event apart from the move that starts a drag goes on to the list.
    return QWidget::eventFilter(watched, event);
}

void TQNNotifier::StartItemDrag()
{
    // The drag takes the current line, which the list has already set from the press by the time
    // the move arrives.
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // The window system owns the drag once it ran: on X11 the target asks for the text after
    // exec() has returned, so the drag lives on until the drop is finished.
    QDrag* drag = MakeLineDrag(this, m_lines.Item(current.row()), &m_pictures, m_list->font());
    // By default this runs the window system's copy drag; tests put in a starter that only counts.
    m_dragStarter(*drag);
}

void TQNNotifier::AskHideTime()
{
    // The countdown stays stopped while the prompt is open, and it stays stopped after a cancel or
    // while a second request is refused.
    m_autoHide.Stop();
    if (m_prompt && m_prompt->isVisible())
        return; // one prompt at a time
    TInputBoxSpec request;
    request.caption = QStringLiteral("Eingabe");
    request.prompt = QStringLiteral("Zeitdauer in Sek., bis zum schließen:");
    request.defaultText = QString::number(m_autoHide.Seconds());
    // On accept the text becomes seconds by the settings rule (the test: "12" gives 12, "0" gives
    // 0, "-5", "5000" and "zehn" give 30). The seconds are stored, and ShowNotifier starts the
    // countdown again.
    m_prompt = OpenInputBox(request, [this](bool accepted, const QString& text) {
        if (!accepted)
            return;
        const int seconds = AutoHideSecondsFromText(text);
        m_autoHide.SetSeconds(seconds);
        WriteAutoHideSeconds(seconds);
        ShowNotifier();
    });
}

void TQNNotifier::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A minimise by the window manager hides the window and keeps its lines.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
        QMetaObject::invokeMethod(this, &TQNNotifier::HideMinimised, Qt::QueuedConnection);
}

void TQNNotifier::HideMinimised()
{
    if (isMinimized() && isVisible())
        hide();
}

void TQNNotifier::closeEvent(QCloseEvent* event)
{
    // Alt+F4 hides the window; its lines stay.
    event->ignore();
    hide();
}

int TQNNotifier::LineCount() const
{
    return m_lines.rowCount();
}

const TNItem& TQNNotifier::LineItem(int index) const
{
    return m_lines.Item(index);
}

int TQNNotifier::FindLine(const QString& uid) const
{
    return m_lines.FindUid(uid);
}

void TQNNotifier::UpdateLine(int index, const QString& text, const TNItem& item)
{
    m_lines.UpdateLine(index, text, item);
    // Lines are logged as plain text, and only when the lcLines category is switched on.
    qCDebug(lcLines).noquote() << "line" << index << "updated:" << PlainText(text).simplified();
}

void TQNNotifier::InsertLine(int index, const QString& text, const TNItem& item)
{
    m_lines.InsertLine(index, text, item);
    qCDebug(lcLines).noquote() << "line" << index << "inserted:" << PlainText(text).simplified();
}

void TQNNotifier::BeginUpdate()
{
    // Painting stays off until the matching EndUpdate, so every BeginUpdate needs one.
    m_list->setUpdatesEnabled(false);
    m_list->BeginUpdate();
}

void TQNNotifier::EndUpdate()
{
    m_list->EndUpdate();
    m_list->setUpdatesEnabled(true);
    // Example: the first notification inserts row 0 with nothing selected, so row 0 becomes
    // current; an existing selection is kept.
    if (!m_list->currentIndex().isValid() && m_lines.rowCount() > 0)
        m_list->setCurrentIndex(m_lines.index(0));
}

void TQNNotifier::PlaySound(const QString& fileName)
{
    // Without a player set, the sound is skipped.
    if (m_play)
        m_play(fileName);
}

} // namespace qn

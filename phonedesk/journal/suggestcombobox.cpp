/*
 * Implements a search field whose suggestion list floats below it in a separate tool-tip window. A
 * key press or paste opens the list through OpenList, and edits refilter it from the loaded
 * history through TextEdited and FillList. SizeList and PlaceList fit and position the list, and
 * CloseList hides it, optionally putting the current row into the field. History files are named
 * from a folder and prefix that all fields share through a mutex-guarded registry. The registry
 * also lists every live field, so additions and a cleared prefix reach the other fields.
 */
#include "phonedesk/journal/suggestcombobox.h"

#include "phonedesk/journal/suggestfilter.h"
#include "uikit/minihtml/minihtmlrenderer.h"
#include "uikit/ownermenus/menuitem.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace qn {

namespace {

const QColor kGrey(128, 128, 128);

// Shared by every field: a field is registered in the constructor and removed in the destructor,
// and the mutex guards all three members.
struct TRegistry {
    std::mutex mutex;
    QList<TSuggestComboBox*> fields;
    QString folder;
    QString prefix;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// Returns a copy so callers can loop without holding the mutex. Calls made per field, such as
// LoadHistory, lock it again through SuggestFolder, and std::mutex is not recursive.
QList<TSuggestComboBox*> RegisteredFields()
{
    std::lock_guard lock(Registry().mutex);
    return Registry().fields;
}

QFont BoldFont(QFont font)
{
    font.setBold(true);
    return font;
}

int RowHeight(const QFont& font)
{
    const int text = QFontMetrics(BoldFont(font)).boundingRect(QStringLiteral("Wg")).height();
    // Height of "Wg" in bold plus 30 percent, using integer division: a text height of 15 gives 15
    // + 4 = 19.
    return text + text * 3 / 10;
}

// A row: a grey line at the left edge, then the text as mini-HTML with the typed part plain.
class TSuggestRowDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the field's m_typed so each paint uses the current typed text; the
    // delegate is parented to the list and is deleted with it.
    TSuggestRowDelegate(const QString* typed, QObject* parent) : QStyledItemDelegate(parent), m_typed(typed) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect row = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(kGrey);
        painter->drawLine(row.topLeft(), row.bottomLeft());
        // The two pixels left of the fill keep the grey line visible; the text starts two pixels
        // further in.
        const QRect fill = row.adjusted(2, 0, 0, 0);
        painter->fillRect(fill, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setFont(option.font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setBrush(Qt::NoBrush);
        THtmlDrawOptions draw;
        draw.variant = THtmlVariant::Compact;
        draw.selected = selected;
        const QString html = SuggestionRowHtml(index.data().toString(), *m_typed);
        // Measured first so the text can be centred vertically in the row.
        const int height = MeasureHTMLText(option.font, html, fill, draw).sizeY;
        DrawHTMLText(*painter, html, fill.adjusted(2, (fill.height() - height) / 2, 0, 0), draw);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Width 0 because the list's width comes from SizeList, not from its rows; the height is
        // the same one SizeList multiplies by the row count.
        return { 0, RowHeight(option.font) };
    }

private:
    const QString* m_typed;
};

void DrawMagnifier(QPainter& painter, const QRect& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kGrey, 1.5));
    // The lens takes the upper-left 60 percent of the box; the handle runs from just inside the
    // lens's lower-right to the box's corner.
    const QRectF lens(box.left() + 1, box.top() + 1, box.width() * 0.6, box.height() * 0.6);
    painter.drawEllipse(lens);
    painter.drawLine(lens.bottomRight() - QPointF(1, 1), QPointF(box.right(), box.bottom()));
    painter.restore();
}

} // namespace

TSuggestPopupMenu::TSuggestPopupMenu(TSuggestComboBox* field) : TTextoxPopupMenu(field), m_field(field) {}

void TSuggestPopupMenu::PreparePopup()
{
    TTextoxPopupMenu::PreparePopup();
    ClearExtraItems();
    SymbolItem()->setVisible(false);
    // A separator between the base items and the clear item.
    AddItem(QStringLiteral("-"));
    ToxMenuItem* clear = AddItem(QStringLiteral("<b>Vorschläge</b> löschen"), 1, {}, [this](ToxMenuItem&) {
        // Clearing sets both the count and the loaded count to 0, so SaveHistory writes an empty
        // file instead of skipping.
        m_field->ClearHistory();
        m_field->SaveHistory();
    });
    // Disabled for a field without a kind, which has no history file to clear.
    clear->setEnabled(m_field->HistoryKind() != TSuggestComboBox::kNoKind);
}

TSuggestComboBox::TSuggestComboBox(QWidget* parent) : QLineEdit(parent), m_menu(new TSuggestPopupMenu(this))
{
    {
        std::lock_guard lock(Registry().mutex);
        Registry().fields.append(this);
    }
    // textEdited fires only on user edits, not on setText, so rows that TakeRow or CloseList put
    // into the field do not refilter the list.
    connect(this, &QLineEdit::textEdited, this, &TSuggestComboBox::TextEdited);
    // The field's menu is its own (event() shows it), so the application's edit menu leaves
    // its right click alone.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

TSuggestComboBox::~TSuggestComboBox()
{
    // The list is a parentless window, so the field must delete it itself; the QPointer is null if
    // the list is already gone.
    delete m_list;
    std::lock_guard lock(Registry().mutex);
    Registry().fields.removeOne(this);
}

void TSuggestComboBox::SetSuggestFolder(const QString& folder)
{
    std::lock_guard lock(Registry().mutex);
    Registry().folder = folder;
}

void TSuggestComboBox::SetSuggestPrefix(const QString& prefix)
{
    {
        std::lock_guard lock(Registry().mutex);
        Registry().prefix = prefix;
    }
    // An empty prefix means no history files, so every field drops its history and its text. The
    // lock above is released first because RegisteredFields takes it again.
    if (prefix.isEmpty()) {
        for (TSuggestComboBox* field : RegisteredFields())
            field->ClearHistory();
    }
}

QString TSuggestComboBox::SuggestFolder()
{
    std::lock_guard lock(Registry().mutex);
    // Without a set folder this is the application's directory with a trailing slash; a set folder
    // is used exactly as given.
    return Registry().folder.isEmpty() ? QCoreApplication::applicationDirPath() + u'/' : Registry().folder;
}

QString TSuggestComboBox::SuggestPrefix()
{
    std::lock_guard lock(Registry().mutex);
    return Registry().prefix;
}

void TSuggestComboBox::SetHistoryKind(int kind)
{
    // The same kind changes nothing, and the text stays.
    if (kind == m_kind)
        return;
    m_kind = kind;
    clear();
    if (m_list)
        m_list->clear();
    m_lastSuggestions.clear();
    // Forces the next LoadHistory to read the new kind's file.
    m_loaded = false;
}

QString TSuggestComboBox::HistoryFileName() const
{
    return SuggestHistoryFileName(SuggestFolder(), SuggestPrefix(), m_kind);
}

void TSuggestComboBox::LoadHistory()
{
    const QString path = HistoryFileName();
    // With no prefix or no file, the history is emptied and marked unloaded, so a later call reads
    // the file once it exists.
    if (SuggestPrefix().isEmpty() || !QFile::exists(path)) {
        // Unlike a cleared history, the text being typed stays.
        m_history.Clear();
        m_loaded = false;
        m_loadedCount = 0;
        return;
    }
    // Skips the read only when a non-empty history is loaded and unchanged; an empty one is read
    // again each time, so another field's first save is picked up.
    if (m_loaded && m_history.Count() == m_loadedCount && m_history.Count() > 0)
        return;
    m_history = TSuggestHistory::Load(path);
    m_loaded = true;
    m_loadedCount = m_history.Count();
}

void TSuggestComboBox::SaveHistory()
{
    // Skips a non-empty history that is unchanged since the last load or save. An empty one is
    // always written, so clearing also empties the file.
    if (m_kind == kNoKind || (m_history.Count() == m_loadedCount && m_history.Count() >= 1))
        return;
    if (m_history.Save(HistoryFileName()) == TSuggestHistory::TSaveResult::TooLarge) {
        // Too large to save: the counts reset so the next LoadHistory reads the file again.
        m_loaded = false;
        m_loadedCount = 0;
        return;
    }
    m_loadedCount = m_history.Count();
}

void TSuggestComboBox::ClearHistory()
{
    m_history.Clear();
    if (m_list)
        m_list->clear();
    m_lastSuggestions.clear();
    m_loadedCount = 0;
    m_loaded = false;
    // Also empties the field's text, unlike LoadHistory when it finds no file.
    clear();
}

void TSuggestComboBox::AddSuggestions(int kind, const QStringList& texts)
{
    // Texts for another kind are dropped, so a kind-4 field ignores kind-3 results.
    if (kind != m_kind)
        return;
    // Reloads first so the additions merge with what other fields saved to the same file.
    LoadHistory();
    m_history.AddTexts(texts, kind == 3 ? 3 : 1);
    SaveHistory();
    for (TSuggestComboBox* field : RegisteredFields()) {
        if (field != this && field->m_kind == kind) {
            // Clearing m_loaded defeats LoadHistory's early return, so each other field of this
            // kind rereads the file just saved.
            field->m_loaded = false;
            field->LoadHistory();
        }
    }
}

bool TSuggestComboBox::IsListOpen() const
{
    return m_list && m_list->isVisible();
}

void TSuggestComboBox::OpenList()
{
    if (IsListOpen())
        return;
    // This runs before the key is applied, so it holds the text from before the key; TextEdited
    // updates it afterwards.
    m_typed = text();
    // Any earlier list that is no longer visible is replaced, not reused.
    delete m_list;
    m_list = new QListWidget;
    // A frameless tool-tip window, shown without activation and without focus, so keys keep going
    // to the field.
    m_list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFont(font());
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new TSuggestRowDelegate(&m_typed, m_list));
    // A click takes the row, closes the list and then sends Return to the field. With the list
    // closed, Return reaches QLineEdit, which emits returnPressed with the row's text.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        CloseList(true);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &enter);
    });
    if (!m_loaded)
        LoadHistory();
    // The last suggestions fit the text, unless that text is being deleted as a whole.
    if (!text().isEmpty() && !m_deletingAll)
        m_list->addItems(m_lastSuggestions);
    SizeList();
    m_list->show();
    // Watching the field's window lets eventFilter move the list with it or close the list.
    m_listWindow = window();
    m_listWindow->installEventFilter(this);
}

void TSuggestComboBox::CloseList(bool accept)
{
    if (!m_list)
        return;
    QString chosen = text();
    // A row is taken only when the close is accepted, the list is visible and a row is current;
    // otherwise the field keeps its text.
    if (accept && m_list->isVisible() && m_list->currentItem())
        chosen = m_list->currentItem()->text();
    m_list->hide();
    // Uses deleteLater because CloseList also runs inside the list's own itemClicked handler.
    m_list->deleteLater();
    m_list = nullptr;
    if (m_listWindow)
        m_listWindow->removeEventFilter(this);
    m_listWindow = nullptr;
    // An empty rectangle tells listeners that the list is gone.
    Q_EMIT ListRectChanged({});
    if (!accept)
        deselect();
    else if (chosen != text()) {
        setText(chosen);
        deselect();
    }
}

void TSuggestComboBox::TextEdited()
{
    m_deletingAll = false;
    // The first edit over a whole-text selection keeps the old list without filtering, and the
    // next key filters. Example: with "ma" selected, typing b still lists Mayer, then typing e
    // lists Berger.
    if (m_wholeTextSelected) {
        m_wholeTextSelected = false;
        return;
    }
    m_typed = text();
    // An emptied field closes the list; while the list is closed, nothing is refiltered.
    if (text().isEmpty())
        CloseList(false);
    else if (IsListOpen())
        FillList();
}

void TSuggestComboBox::FillList()
{
    // Updates are paused so the list is not repainted for each item added.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    m_lastSuggestions = FilterSuggestions(m_history.Items(), text());
    m_list->addItems(m_lastSuggestions);
    SizeList();
    m_list->setUpdatesEnabled(true);
}

void TSuggestComboBox::SizeList()
{
    // Each suggestion widens the list to its whole text in the bold list font.
    const QFontMetrics bold(BoldFont(m_list->font()));
    // Example: a ListWidth of 200 and a suggestion 260 pixels wide in bold give a list 280 pixels
    // wide.
    int width = ListWidth > 0 ? ListWidth : this->width();
    for (const QString& suggestion : std::as_const(m_lastSuggestions))
        width = std::max(width, bold.horizontalAdvance(suggestion) + 20);
    // SuggestListRows maps the item count to the rows shown; the tests show 0 items as 1 row, 2
    // items as 3 rows and 40 items as 15 rows.
    const int rows = SuggestListRows(m_list->count());
    // Uses the field's font for the row height; OpenList gave the list the same font, so the
    // height matches the delegate's sizeHint.
    m_list->resize(width, rows * RowHeight(font()) + 2 * m_list->frameWidth());
    PlaceList();
}

void TSuggestComboBox::PlaceList()
{
    // The list's top-left corner sits on the field's bottom-left corner in screen coordinates.
    m_list->move(mapToGlobal(QPoint(0, height())));
    Q_EMIT ListRectChanged(m_list->geometry());
}

void TSuggestComboBox::TakeRow(int row)
{
    m_list->setCurrentRow(row);
    if (QListWidgetItem* item = m_list->currentItem()) {
        // setText does not emit textEdited, so walking the rows leaves the list's filter as it
        // was.
        setText(item->text());
        deselect();
    }
}

void TSuggestComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const QString typedChar = event->text();
    // Printable means one character from space upward, with DEL excluded.
    const bool printable = typedChar.size() == 1 && typedChar.at(0).unicode() >= 32 && typedChar.at(0) != QChar(127);
    // Erasing counts only when there is text to erase, so Backspace in an empty field opens no
    // list.
    const bool erase = (key == Qt::Key_Backspace || key == Qt::Key_Delete) && !text().isEmpty();
    if (printable || erase) {
        // Recorded before the key changes the text, because TextEdited and OpenList read these
        // flags.
        m_wholeTextSelected = !text().isEmpty() && selectedText() == text();
        m_deletingAll = erase && m_wholeTextSelected;
        OpenList();
    }
    if (IsListOpen()) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (m_list->count() > 0) {
                // With no current row, any navigation key takes row 0.
                if (!m_list->currentItem()) {
                    TakeRow(0);
                } else {
                    // A page is the visible rows less one, and at least 1: a list 287 pixels high
                    // with 19-pixel rows gives 15 - 1 = 14.
                    const int page = std::max(1, m_list->height() / std::max(1, RowHeight(font())) - 1);
                    const int step = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : key == Qt::Key_PageUp ? -page : page;
                    // Clamped so that stepping past either end stays on the first or last row.
                    TakeRow(std::clamp(m_list->currentRow() + step, 0, m_list->count() - 1));
                }
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            CloseList(false);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Takes the chosen entry and goes on to the field: one Enter searches with it.
            CloseList(true);
            break;
        default:
            break;
        }
    }
    // Paste keys go through this class's paste, so the list opens.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSuggestComboBox::paste()
{
    if (isReadOnly())
        return;
    // Cleared so the pasted text filters at once instead of being treated as typing over a
    // selection.
    m_wholeTextSelected = false;
    m_deletingAll = false;
    QLineEdit::paste();
    if (text().isEmpty())
        return;
    // OpenList only restores the last suggestions; FillList then filters them for the pasted text,
    // also when the list was already open.
    OpenList();
    FillList();
}

void TSuggestComboBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, &QLineEdit::selectAll);
    // Repaints so the placeholder disappears.
    update();
}

void TSuggestComboBox::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field discards the list without taking its row.
    CloseList(false);
    QLineEdit::focusOutEvent(event);
    update();
}

QString TSuggestComboBox::PlaceholderText() const
{
    return EmptyText.isEmpty() ? QStringLiteral("Suchbegriff [F3]") : EmptyText;
}

void TSuggestComboBox::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (hasFocus() || !text().isEmpty())
        return;
    QPainter painter(this);
    QFont small(QStringLiteral("Tahoma"));
    if (font().pixelSize() > 0)
        small.setPixelSize(std::max(8, font().pixelSize() * 8 / 10));
    else
        small.setPointSizeF(std::max(8.0, font().pointSizeF() * 0.8));
    painter.setFont(small);
    painter.setPen(kGrey);
    const QRect client = rect();
    const int image = 12;
    DrawMagnifier(painter, QRect(client.left() + 2, client.center().y() - image / 2, image, image));
    // The text starts 24 pixels in, after the 12-pixel magnifier and a 10-pixel gap; trimming 6
    // pixels at the bottom raises its centre by 3.
    const QRect textBox = client.adjusted(2 + image + 10, 0, -2, -6);
    const QString shown = painter.fontMetrics().elidedText(PlaceholderText(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

bool TSuggestComboBox::event(QEvent* event)
{
    // At the event's own screen point: the field's mapping to the screen may lag behind a
    // window manager that moved the window.
    if (event->type() != QEvent::ContextMenu)
        return QLineEdit::event(event);
    event->accept();
    // The event is consumed even while the list is open, so no menu appears then.
    if (!IsListOpen()) {
        m_menu->SetPopupComponent(this);
        m_menu->Popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    }
    return true;
}

bool TSuggestComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts only to the field's window while the list is open; events are never swallowed, and
    // the base result is returned.
    if (watched == m_listWindow && IsListOpen()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            PlaceList();
            break;
        case QEvent::Hide:
            CloseList(false);
            break;
        case QEvent::WindowStateChange:
            if (m_listWindow->isMinimized())
                CloseList(false);
            break;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void TSuggestComboBox::wheelEvent(QWheelEvent* event)
{
    if (IsListOpen())
        QCoreApplication::sendEvent(m_list->viewport(), event);
    else
        QLineEdit::wheelEvent(event);
}

} // namespace qn

/*
 * Shows the journal's call list under a top panel made of a date filter, a search field with
 * suggestions and a count label. The list is bound to one paged query. OpenCallList opens the
 * query once and builds the list. After that, date changes, searches, refresh announcements and
 * the day-change timer all set a table-view filter and go through RunQuery, which executes the
 * query and shows the new count. m_open makes every handler do nothing before the list exists, and
 * m_silent lets a search set the date filter without starting a query. The font size and the
 * choice of view are kept in user-mode settings.
 */
#include "phonedesk/journal/callview.h"

#include "dataclient/pagemwquery.h"
#include "foundation/base/exception.h"
#include "foundation/files/folders.h"
#include "foundation/ini/usermode.h"
#include "foundation/text/textutils.h"
#include "foundation/timers/clock.h"
#include "phonedesk/databinding/datasetrowsview.h"
#include "phonedesk/journal/cliprecords.h"
#include "phonedesk/journal/journalgrid.h"
#include "phonedesk/journal/journalquery.h"
#include "phonedesk/journal/journalsuggestions.h"
#include "phonedesk/journal/journaltemplates.h"
#include "phonedesk/journal/journalviewmenu.h"
#include "phonedesk/journal/serviceinfotext.h"
#include "phonedesk/journal/suggestcombobox.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/forms/imagelistscale.h"
#include "uikit/imagelist.h"
#include "uikit/widgets/htmllabel.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace qn {

namespace {

const QString kFontSizeKey = QStringLiteral("TTapiClient2.FontSize");
const QString kUsedGridKey = QStringLiteral("TTapiClient2.UsedGrid");
const QString kSuggestPrefix = QStringLiteral("{92475460-1E76-48E6-A2BA-A47D5F3F4142}");
// The search field's history kind; SetHistoryKind and AddSuggestions in FeedSuggestions use the
// same value, so the two must stay equal.
constexpr int kSearchHistoryKind = 4;
constexpr int kSuggestListWidth = 200;
constexpr int kCountWidth = 150;
constexpr int kDatesWidth = 103;
constexpr int kSearchLeft = 117;

// The row picture: a grey handset on a light disc.
QImage CallPicture()
{
    // 32 by 32 pixels, the size of the image list it goes into.
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE8, 0xF0, 0xFF));
    painter.drawEllipse(2, 2, 28, 28);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(0x00, 0x66, 0xCC));
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(QChar(0x260E)));
    return picture;
}

} // namespace

TCallView::TCallView(TCallViewOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_fontSize(kDefaultFontSize)
{
    setObjectName(QStringLiteral("CallView"));
    // Without a clock or a client root in the options, the system clock and the client data root
    // are used.
    if (m_options.clock == nullptr)
        m_options.clock = &SystemClock();
    if (m_options.clientRoot.isEmpty())
        m_options.clientRoot = GetClientRoot();
    m_query = std::make_unique<TPageMWQuery>(m_options.io, *m_options.clock);
    m_images = std::make_unique<TImageList>(32, 32);
    m_images->add(CallPicture());

    const QString historyFolder = m_options.clientRoot + QStringLiteral("TAPI.HIS/");
    // The folder is made before the suggest box is pointed at it; a failed mkpath is not checked.
    QDir().mkpath(historyFolder);
    TSuggestComboBox::SetSuggestFolder(historyFolder);
    TSuggestComboBox::SetSuggestPrefix(kSuggestPrefix);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildTopPanel();
    layout->addWidget(m_top);

    // A single-shot timer: announcements arriving within refreshDelayMs lead to one RunRefresh.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(m_options.refreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &TCallView::RunRefresh);
    connect(&m_dayCheck, &QTimer::timeout, this, &TCallView::CheckDayChange);
    CallFormSetupHook(this, 1);
}

TCallView::~TCallView()
{
    // The list is bound to the query: it goes first.
    m_query->OnRowsStale = nullptr;
    // The callbacks capture this and m_tree, so they are cleared before the tree is deleted and
    // the query is destroyed with its unique_ptr.
    m_query->OnRowsResynced = nullptr;
    delete m_tree;
    // The shared journal cell clock is only reset while it is still this view's clock.
    if (JournalCellClock() == m_options.clock)
        SetJournalCellClock(nullptr);
}

void TCallView::BuildTopPanel()
{
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("Panel2"));
    m_top->setFixedHeight(kTopPanelHeight);

    m_dates = new QComboBox(m_top);
    m_dates->setObjectName(QStringLiteral("DCDATE"));
    // The caption's index is the TJournalFilter value, since Filter() casts the index back.
    m_dates->addItems(JournalFilterCaptions());
    m_dates->setToolTip(QStringLiteral("Strg+F2"));
    m_dates->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // m_silent is set while SearchCalls switches the filter to Search, so that switch does not run
    // DateIndexChanged.
    connect(m_dates, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_silent)
            DateIndexChanged();
    });

    m_search = new TSuggestComboBox(m_top);
    m_search->setObjectName(QStringLiteral("DCFIND"));
    m_search->setGeometry(kSearchLeft, 8, 151, 22);
    QFont searchFont(QStringLiteral("Tahoma"));
    searchFont.setPixelSize(12);
    m_search->setFont(searchFont);
    m_search->EmptyText = QStringLiteral("Suchbegriff [F3]");
    m_search->ListWidth = kSuggestListWidth;
    m_search->SetHistoryKind(kSearchHistoryKind);
    // The filter handles the paging and arrow keys, the focus that starts a search, and drops.
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::returnPressed, this, &TCallView::SearchCalls);

    m_count = new THtmlLabel(m_top);
    m_count->setObjectName(QStringLiteral("HC"));
    m_count->setGeometry(274, 8, kCountWidth, 22);
    m_count->installEventFilter(this);
    m_top->installEventFilter(this);
    PlaceTopPanel();
}

void TCallView::PlaceTopPanel()
{
    // The date filter grows where its longest caption needs more room, the search field with it.
    const int datesWidth = std::max(kDatesWidth, m_dates->minimumSizeHint().width());
    m_dates->setGeometry(8, 8, datesWidth, 22);
    // The search field keeps its left edge at 117, or moves to 6 pixels right of a wider date
    // filter.
    m_search->move(std::max(kSearchLeft, m_dates->geometry().right() + 1 + 6), 8);
    // The count at the panel's right edge, never over the search field.
    const int left = std::max(m_search->geometry().right() + 1 + 6, m_top->width() - kCountWidth - 8);
    m_count->setGeometry(left, 8, kCountWidth, 22);
}

void TCallView::OpenCallList(bool grid)
{
    // Later calls do nothing; the query and tree are built once.
    if (m_open)
        return;
    ConfigureJournalQuery(*m_query);
    m_query->SetSQL(QStringLiteral("SELECT * FROM ") + JournalTableName());
    // When the open throws, the query stays inactive, RunQuery returns before executing, and the
    // model reset shows a count of 0.
    try {
        m_query->Open();
    } catch (const Exception&) {
        // A journal that cannot open stays empty; the count says so.
    }
    BuildTree(grid);
    ApplyFontSize(false);
    // m_open must be true before SelectFilter, or DateIndexChanged would return without running
    // the first query.
    m_open = true;
    // SelectFilter always runs the query, even when Today is already the selected index.
    SelectFilter(TJournalFilter::Today);
    ScheduleDayCheck();
}

void TCallView::BuildTree(bool grid)
{
    m_tree = new TDataSetRowsView(*m_query, this);
    m_tree->setObjectName(QStringLiteral("VirtualStringTree1"));
    layout()->addWidget(m_tree);
    // The row pictures at the scale of the form and the screen, as the other pictures.
    ScaleImageListForForm(*m_images, this);
    m_tree->SetImages(m_images.get());
    // The tree starts at the size the view counts as its own, so a stored size that equals it
    // changes nothing and a step up and back down ends where it began.
    m_tree->SetFontSize(m_fontSize);
    m_tree->SetRowTemplate(JournalRowTemplate(m_fontSize));
    m_tree->DragFields = ClipRecordDragFields();
    m_tree->DragTemplate = JournalDragTemplate();
    m_tree->DragRecordName = QString::fromLatin1(kMessageDataName);
    // The list keeps the user's place on the same calls when it reads them anew.
    m_tree->RowsModel().KeyField = QStringLiteral("ID");
    m_query->OnRowsStale = [this] { m_tree->HoldPlace(); };
    m_query->OnRowsResynced = [this] { m_tree->RestorePlace(); };
    m_tree->LayoutFile = m_options.clientRoot + QStringLiteral("TAPI/Setup/COL.VST");
    // The grid view makes the shared cell clock this view's clock; the destructor gives it back.
    if (grid) {
        SetJournalCellClock(m_options.clock);
        SetUpJournalGrid(*m_tree);
    }
    m_menu = new TJournalViewMenu(this);
    m_menu->currentFontSize = [this] { return m_fontSize; };
    // The size is saved first, then read back and applied. A size outside 8 to 15 is stored but
    // not shown.
    m_menu->onFontSize = [this](int size) {
        if (size == m_fontSize)
            return;
        ApplyFontSize(true, size);
        ApplyFontSize(false);
    };
    m_menu->onSwitchView = [this] { SwitchView(); };
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_menu->SetPopupComponent(m_tree);
        m_menu->Popup(m_tree->viewport()->mapToGlobal(at));
    });
    // Each model reset refreshes the count, and an inactive query counts as 0.
    connect(&m_tree->RowsModel(), &QAbstractItemModel::modelReset, this,
            [this] { ShowCallCount(m_query->Active() ? m_query->RecordCount() : 0); });
}

void TCallView::ApplyFontSize(bool save, int size)
{
    // With save set, only the given size is stored; nothing is applied until the next call with
    // save false.
    if (save) {
        WriteUserModeInteger(kFontSizeKey, size);
        return;
    }
    if (m_tree == nullptr)
        return;
    // The current size is the default, so a missing setting changes nothing.
    const int stored = ReadUserModeInteger(kFontSizeKey, m_fontSize);
    if (stored != m_fontSize && stored >= 8 && stored <= 15) {
        m_fontSize = stored;
        m_tree->SetFontSize(stored);
        m_tree->SetRowTemplate(JournalRowTemplate(stored));
    }
    // The numbers stay whole at the start's size (also over a saved layout) and at every change.
    FitJournalNumberColumn(*m_tree);
}

void TCallView::SwitchView()
{
    // The askQuestion option, when set, replaces the question box.
    const auto ask = m_options.askQuestion ? m_options.askQuestion : [](const QString& html) { return AskQuestionBox(html); };
    if (!ask(QStringLiteral("<b>Ansicht umschalten?</b><br>Programmneustart wird danach durchgeführt.")))
        return;
    // The stored flag is flipped, with true when nothing is stored yet. The tree is not rebuilt
    // here; the switch only shows after the restart.
    WriteUserModeBool(kUsedGridKey, !ReadUserModeBool(kUsedGridKey, true));
    if (m_options.requestRestart)
        m_options.requestRestart();
}

void TCallView::ShowCallCount(qint64 count)
{
    m_countText = CallCountText(count);
    // m_countText keeps the text without the label's markup for CountText.
    m_count->SetHTMLText(QStringLiteral("<P align=\"right\"><b>") + m_countText);
}

QString TCallView::CountText() const
{
    return m_countText;
}

TJournalFilter TCallView::Filter() const
{
    // Index -1 (nothing selected) is taken as the first filter.
    return static_cast<TJournalFilter>(std::max(m_dates->currentIndex(), 0));
}

void TCallView::SelectFilter(TJournalFilter filter)
{
    // Setting the index the box already has emits no signal, so the handler is called directly to
    // still run the query.
    if (m_dates->currentIndex() == int(filter))
        DateIndexChanged();
    else
        m_dates->setCurrentIndex(int(filter));
}

QDate TCallView::Today() const
{
    return m_options.clock->LocalTime().date();
}

void TCallView::DateIndexChanged()
{
    if (!m_open)
        return;
    const TJournalFilter filter = Filter();
    // The search filter only focuses the field. A text shorter than kMinSearchLength clears the
    // count instead of querying.
    if (filter == TJournalFilter::Search) {
        m_search->setFocus();
        if (m_search->text().size() < kMinSearchLength) {
            m_countText.clear();
            m_count->SetHTMLText({});
        } else {
            SearchCalls();
        }
        return;
    }
    // m_filterDay records the day this filter was built for, which CheckDayChange compares
    // against.
    m_filterDay = Today();
    m_query->SetTableViewFilter(JournalDateFilter(filter, ClockToday(*m_options.clock)));
    RunQuery();
}

void TCallView::RunQuery()
{
    // The counter goes up even when the query is inactive and nothing runs.
    ++m_queriesRun;
    if (!m_query->Active())
        return;
    try {
        m_query->Execute();
    } catch (const Exception&) {
        // The query keeps its error; the list shows what it has.
    }
    ShowCallCount(m_query->RecordCount());
}

void TCallView::CheckDayChange()
{
    if (!m_open)
        return;
    // The next check is planned before any early return, so the timer never stops while the list
    // is open.
    ScheduleDayCheck();
    // Search results do not depend on the day, and the same day needs no new filter.
    if (Filter() == TJournalFilter::Search || m_filterDay == Today())
        return;
    DateIndexChanged();
}

void TCallView::ScheduleDayCheck()
{
    // The next check comes just after midnight, or after the usual interval when that is
    // sooner (a clock set forward or a night asleep are found by the interval).
    constexpr qint64 kPastMidnightMs = 50;
    const QDateTime now = m_options.clock->LocalTime();
    QDateTime midnight = now;
    midnight.setDate(now.date().addDays(1));
    midnight.setTime(QTime(0, 0));
    const qint64 interval = std::max<qint64>(m_options.dayCheckMs, kPastMidnightMs);
    // Example: at 23:59:59.900 the delay is 100 + 50 = 150 ms, landing at 00:00:00.050. At 10:00
    // with dayCheckMs 300000 the clamp gives 300000. The result is never under 50 ms.
    const qint64 delay = std::clamp<qint64>(now.msecsTo(midnight) + kPastMidnightMs, kPastMidnightMs, interval);
    m_dayCheck.start(int(delay));
}

void TCallView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the view checks the day at once, for example after it was hidden past midnight.
    CheckDayChange();
}

void TCallView::RefreshCallList()
{
    // Announcements are ignored while a search is shown, so they do not replace its results.
    if (!m_open || Filter() == TJournalFilter::Search)
        return;
    // Announcements in a burst share one refresh.
    if (!m_refresh.isActive())
        m_refresh.start();
}

void TCallView::RunRefresh()
{
    if (!m_open || Filter() == TJournalFilter::Search)
        return;
    // The current call's ID, or 0 without records, is what the new page set is opened at.
    const qint32 current = HasRecords() ? m_query->FieldByName(QStringLiteral("ID")).AsInteger() : 0;
    m_tree->HoldPlace();
    // An empty filter ends the old page set; the filter set again opens a new one at the call.
    m_query->SetTableViewFilter({});
    m_query->PageGotoID = current;
    // DateIndexChanged sets the date filter again and executes the query.
    DateIndexChanged();
    m_tree->RestorePlace();
}

void TCallView::SearchCalls()
{
    if (!m_open)
        return;
    const QString text = m_search->text();
    // SearchActionFor chooses the action. Nothing leaves filter and list as they are, and ShowAll
    // filters MSGTYPE=2 without touching the date box.
    switch (SearchActionFor(text)) {
    case TSearchAction::Nothing:
        return;
    case TSearchAction::ShowAll:
        m_query->SetTableViewFilter(QStringLiteral("MSGTYPE=2"));
        RunQuery();
        return;
    case TSearchAction::Search:
        break;
    }
    // m_silent keeps the index change from reaching DateIndexChanged, which would call SearchCalls
    // again.
    m_silent = true;
    m_dates->setCurrentIndex(int(TJournalFilter::Search));
    m_silent = false;
    m_query->SetTableViewFilter(JournalSearchFilter(text));
    RunQuery();
    // Suggestions are read from the results the search just produced.
    FeedSuggestions();
}

void TCallView::FeedSuggestions()
{
    if (!HasRecords() || m_tree == nullptr)
        return;
    // Read by position: the cursor stays where the search left it.
    const TDataSetRowsModel& rows = m_tree->RowsModel();
    // At most kJournalPageSize rows from the current row on; with no current row (-1) the rows
    // from 0 are read.
    const int first = std::max(rows.CurrentRow(), 0);
    const int last = std::min(rows.rowCount(), first + kJournalPageSize) - 1;
    const int name = m_query->FieldByName(QStringLiteral("ANAME")).Index();
    const int number = m_query->FieldByName(QStringLiteral("MSGFROM")).Index();
    QStringList texts;
    for (int row = first; row <= last; ++row) {
        const auto data = rows.Row(row, true);
        // Rows the model cannot give are skipped.
        if (data == nullptr)
            continue;
        texts += JournalSuggestionTexts(FieldValueText(ftString, data->Values.value(name)),
                                        FieldValueText(ftString, data->Values.value(number)));
    }
    m_search->AddSuggestions(kSearchHistoryKind, texts);
}

bool TCallView::HasRecords() const
{
    return m_query->Active() && !m_query->IsEmpty();
}

QString TCallView::CurrentField(const QString& name) const
{
    if (!HasRecords())
        return {};
    const TField* field = m_query->FindField(name);
    return field != nullptr ? field->AsString() : QString();
}

void TCallView::FocusDateFilter()
{
    m_dates->setFocus();
}

void TCallView::FocusSearch()
{
    if (m_search->hasFocus())
        m_search->selectAll();
    else
        m_search->setFocus();
}

void TCallView::PriorRecord()
{
    if (HasRecords() && !m_query->Bof())
        m_query->Prior();
}

void TCallView::NextRecord()
{
    if (HasRecords() && !m_query->Eof())
        m_query->Next();
}

void TCallView::ShowServiceInfo()
{
    // Broken to the box's text width (the box less its white border), so a long path shows whole.
    constexpr int kBoxBorders = 2 * 8;
    const THtmlMessageBox measure;
    ShowMessageBox(ServiceInfoBoxText(m_query->Info().ServiceInfo, measure.MessageLabel()->font(),
                                      measure.width() - kBoxBorders));
}

bool TCallView::eventFilter(QObject* watched, QEvent* event)
{
    // The panel is laid out again when its size, font or visibility changes.
    if (watched == m_top && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange
                             || event->type() == QEvent::Show))
        PlaceTopPanel();
    // A right click on the count shows the service info and is consumed.
    if (watched == m_count && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowServiceInfo();
        return true;
    }
    // Keys are only taken while the suggestion list is closed, so the open list keeps its own
    // keys.
    if (watched == m_search && event->type() == QEvent::KeyPress && !m_search->IsListOpen() && m_tree != nullptr) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Page keys scroll the list; Up and Down move the query's cursor one call.
            m_tree->ScrollPage(static_cast<QKeyEvent*>(event)->key() == Qt::Key_PageDown);
            return true;
        case Qt::Key_Up:
            PriorRecord();
            return true;
        case Qt::Key_Down:
            NextRecord();
            return true;
        default:
            break;
        }
    }
    // Entering the field searches; focus coming back from a menu or another window does not.
    if (watched == m_search && event->type() == QEvent::FocusIn && Filter() == TJournalFilter::Search) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only focus gained another way, such as a click or Tab, starts a search.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            SearchCalls();
    }
    if (watched == m_search && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // The dropped text replaces the field, trimmed, and is searched at once. The event is
        // consumed, so the line edit does not insert it a second time.
        m_search->setText(drop->mimeData()->text().trimmed());
        drop->acceptProposedAction();
        SearchCalls();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qn

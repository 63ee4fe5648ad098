/*
 * Sets up the journal grid on a TDataSetRowsView. It registers the "FormatGroup" and
 * "__FormatDateTimeEx" functions that the column templates name, adds the three columns and keeps
 * the number column wide enough for the font. Date cells compare with JournalCellNow, which asks
 * the clock set through SetJournalCellClock on every call. With no clock set, or with SystemClock
 * set, it uses a machine time cached per thread. The clock pointer is a file-wide global that is
 * stored but not owned, so it must stay valid while it is set.
 */
#include "phonedesk/journal/journalgrid.h"

#include "foundation/text/datetime.h"
#include "foundation/timers/clock.h"
#include "phonedesk/databinding/datasetrowsview.h"
#include "phonedesk/journal/journalcells.h"
#include "uikit/dragimage/formatfunctions.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

namespace qn {

namespace {

// Null means that date cells use the machine's time.
const IClock* g_cellClock = nullptr;

// The machine's local time costs a time-zone lookup, and a paint asks for it in every date
// cell: it is looked up once a second and moved on by the clock in between.
TDateTime MachineNow()
{
    constexpr qint64 kLookUpMs = 1000;
    thread_local qint64 lookedUpAt = 0;
    thread_local TDateTime lookedUp = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The time is looked up again on the first call, when the wall clock has gone backwards, or
    // once a second has passed.
    if (lookedUpAt == 0 || now < lookedUpAt || now - lookedUpAt >= kLookUpMs) {
        const QDateTime local = QDateTime::currentDateTime();
        // lookedUpAt is taken from the same QDateTime as lookedUp, so the extrapolation below
        // starts from the exact instant that was looked up.
        lookedUpAt = local.toMSecsSinceEpoch();
        lookedUp = DateTimeFromQDateTime(local);
        return lookedUp;
    }
    constexpr double kMsecsPerDay = 86400000.0;
    // The elapsed milliseconds are added as a fraction of a day: 500 ms adds 500 / 86400000, about
    // 0.0000058.
    return lookedUp + double(now - lookedUpAt) / kMsecsPerDay;
}

} // namespace

TDateTime JournalCellNow()
{
    // The system clock also goes through the cache. Any other clock is asked every time, so a fake
    // clock's new time shows at once.
    if (g_cellClock == nullptr || g_cellClock == &SystemClock())
        return MachineNow();
    return DateTimeFromQDateTime(g_cellClock->LocalTime());
}

namespace {

void RegisterCellFormats()
{
    // The static local is initialised once, even under concurrent calls, so repeated grid setups
    // register the functions only once.
    static const bool registered = [] {
        RegisterFormatFunction(QStringLiteral("FormatGroup"),
                               [](const QVariant& value) { return FormatGroupCell(value.toString()); });
        RegisterFormatFunction(QStringLiteral("__FormatDateTimeEx"),
                               [](const QVariant& value) { return FormatDateTimeCell(value.toDouble(), JournalCellNow()); });
        return true;
    }();
    Q_UNUSED(registered);
}

// "Von" is 110 pixels wide, or wider where the view's font needs more for a number of
// twelve digits in its two groups.
int NumberColumnWidth(const QFont& font)
{
    constexpr int kWidth = 110;
    constexpr int kAir = 8;
    QFont bold = font;
    bold.setBold(true);
    // The text is measured as FormatGroupCell shows it, with its blanks, and in bold because the
    // column template wraps MSGFROM in <b>.
    const QString twelveDigits = FormatGroupCell(QStringLiteral("000000000000"));
    // If the bold text measures 120 pixels the column gets 128; if it measures 90 it stays at 110.
    return std::max(kWidth, QFontMetrics(bold).horizontalAdvance(twelveDigits) + kAir);
}

// FitJournalNumberColumn finds the column by this caption, so both places change together.
const QString kNumberCaption = QStringLiteral("Von");

QList<TColumnTemplate> GridColumns(const QFont& font)
{
    return {
        {QStringLiteral("Name"), 200, true, QStringLiteral("<FONT  face=\"Tahoma\"><B>[ANAME]</FONT></B>"), {}},
        {kNumberCaption, NumberColumnWidth(font), false,
         QStringLiteral("<b>[MSGFROM=FormatGroup]<br></b><FONT color=\"#0080FF\">[MSGACCOUNT]"), QStringLiteral("MSGFROM")},
        {QStringLiteral("Datum-Zeit"), 60, false, QStringLiteral("[DATE=__FormatDateTimeEx]"), QStringLiteral("DATE")},
    };
}

} // namespace

const IClock* JournalCellClock()
{
    return g_cellClock;
}

void SetJournalCellClock(const IClock* clock)
{
    g_cellClock = clock;
}

void SetUpJournalGrid(TDataSetRowsView& view)
{
    RegisterCellFormats();
    view.AutoSaveLayout = true;
    view.HeaderMenu = false;
    view.SetMinHeightText(QStringLiteral("w<br>g"));
    // All columns are added before SetupHeader, which then sets up the header with them.
    for (const TColumnTemplate& column : GridColumns(view.font()))
        view.AddColumn(column);
    view.SetupHeader();
}

void FitJournalNumberColumn(TDataSetRowsView& view)
{
    const QList<TColumnTemplate>& columns = view.RowsModel().Columns();
    QHeaderView* header = view.Header();
    const int width = NumberColumnWidth(view.font());
    // Without a header the loop does nothing, and a column that is already wider is never
    // narrowed.
    for (int column = 0; column < columns.size() && header != nullptr; ++column) {
        if (columns[column].caption == kNumberCaption && header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }
}

} // namespace qn

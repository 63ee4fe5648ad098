#pragma once

#include "phonedesk/journal/journalfilters.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;

namespace qn {

class IClock;
class TDataSetRowsView;
class THtmlLabel;
class TImageList;
class TIO;
class TJournalViewMenu;
class TPageMWQuery;
class TSuggestComboBox;

struct TCallViewOptions {
    TIO* io = nullptr;               // the data connection (none: the journal stays empty)
    const IClock* clock = nullptr;   // none: the system clock
    QString clientRoot;              // empty: the client data root
    int refreshDelayMs = 500;        // a call notification's refresh waits this long for more
    int dayCheckMs = 30000;          // how often the date is compared (and just after midnight)
    std::function<void()> requestRestart;
    std::function<bool(const QString& html)> askQuestion; // none: the question box
};

// The call journal: the calls of the office's message table page by page, under a date
// filter, a search field with suggestions and the call count. It refreshes itself when a
// call is announced (keeping the current call) and when the date changes, and offers the
// font and view menu.
class TCallView : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TCallView")
    // Its parts take "TCallView.<name>" look rules, not the main window's.
    Q_CLASSINFO("LookOwner", "true")

public:
    static constexpr int kTopPanelHeight = 41;
    static constexpr int kDefaultFontSize = 11;

    explicit TCallView(TCallViewOptions options, QWidget* parent = nullptr);
    ~TCallView() override;

    // Opens the journal once, as a list or as a grid, on today's calls.
    void OpenCallList(bool grid);
    bool IsOpen() const { return m_open; }
    // A call was announced: after a short wait (further announcements join it) the date
    // filter runs again and the current call stays current. Nothing in search mode.
    void RefreshCallList();
    // With save the size is stored; without, the stored size (8 to 15) is applied.
    void ApplyFontSize(bool save, int size = 0);
    int FontSize() const { return m_fontSize; }
    void ShowCallCount(qint64 count);
    QString CountText() const;
    // The search field's text: empty shows every call, 1 or 2 characters nothing, from 3 a
    // full-text search whose finds feed the suggestions.
    void SearchCalls();
    void SelectFilter(TJournalFilter filter);
    TJournalFilter Filter() const;
    // Runs the date filter again when the day changed since it last ran.
    void CheckDayChange();

    // For the main window's keys and its history and map.
    void FocusDateFilter();
    void FocusSearch();
    void PriorRecord();
    void NextRecord();
    bool HasRecords() const;
    QString CurrentField(const QString& name) const;

    TPageMWQuery& Query() const { return *m_query; }
    TDataSetRowsView* Tree() const { return m_tree; }
    TSuggestComboBox* SearchField() const { return m_search; }
    QComboBox* DateFilter() const { return m_dates; }
    TJournalViewMenu* ViewMenu() const { return m_menu; }
    int QueriesRun() const { return m_queriesRun; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTopPanel();
    // The date filter and the search field at the left, the count label at the right end.
    void PlaceTopPanel();
    void BuildTree(bool grid);
    void DateIndexChanged();
    void RunQuery();
    void RunRefresh();
    void FeedSuggestions();
    void SwitchView();
    void ShowServiceInfo();
    void ScheduleDayCheck();
    QDate Today() const;

    TCallViewOptions m_options;
    std::unique_ptr<TPageMWQuery> m_query;
    std::unique_ptr<TImageList> m_images;
    QWidget* m_top = nullptr;
    QComboBox* m_dates = nullptr;
    TSuggestComboBox* m_search = nullptr;
    THtmlLabel* m_count = nullptr;
    TDataSetRowsView* m_tree = nullptr;
    TJournalViewMenu* m_menu = nullptr;
    QString m_countText;
    bool m_open = false;
    bool m_silent = false; // a change of the date filter made by the code itself
    int m_fontSize = 0;
    int m_queriesRun = 0;
    QDate m_filterDay;
    QTimer m_refresh;
    QTimer m_dayCheck;
};

} // namespace qn

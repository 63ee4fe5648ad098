#pragma once

#include "phonedesk/journal/suggesthistory.h"
#include "uikit/editmenu/editpopupmenu.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>


namespace qn {

class TSuggestComboBox;

// The field's context menu: "<b>Vorschläge</b> löschen" empties the history and its file.
class TSuggestPopupMenu : public TTextoxPopupMenu {
    Q_OBJECT

public:
    explicit TSuggestPopupMenu(TSuggestComboBox* field);

protected:
    void PreparePopup() override;

private:
    TSuggestComboBox* m_field;
};

// A search field that completes from a history of earlier search texts: typing opens a list
// under the field with the matching texts, the typed part plain and the rest bold. Up, Down
// and the page keys walk the list and put the row into the field, Enter takes it, Escape
// closes the list and leaves the text as typed. Without focus an empty field shows a grey
// placeholder. The list stays at the field when its window moves. Fields of one kind share
// their history file.
class TSuggestComboBox : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kNoKind = -1;

    explicit TSuggestComboBox(QWidget* parent = nullptr);
    ~TSuggestComboBox() override;

    // Where all fields keep their history files; an empty prefix clears every field.
    static void SetSuggestFolder(const QString& folder);
    static void SetSuggestPrefix(const QString& prefix);
    static QString SuggestFolder();
    static QString SuggestPrefix();

    int HistoryKind() const { return m_kind; }
    // A different kind empties the field and forgets the loaded history.
    void SetHistoryKind(int kind);
    QString HistoryFileName() const;
    // Reads the file unless it is loaded already; no prefix or no file: an empty history.
    void LoadHistory();
    void SaveHistory();
    void ClearHistory();
    // Adds result texts to this field's history when the kind is its own (kind 3 skips texts
    // shorter than 3 characters), saves, and lets the other fields reload.
    void AddSuggestions(int kind, const QStringList& texts);
    const TSuggestHistory& History() const { return m_history; }

    // The placeholder; "Suchbegriff [F3]" when empty.
    QString EmptyText;
    // The list's width; 0: the field's width.
    int ListWidth = 0;

    bool IsListOpen() const;
    QListWidget* List() const { return m_list; }
    void OpenList();
    void CloseList(bool accept);
    TSuggestPopupMenu* PopupMenu() const { return m_menu; }

public Q_SLOTS:
    // Pasting opens the list as typing does (also from the edit menu, which calls this slot).
    void paste();

Q_SIGNALS:
    // The open list's screen rectangle; an empty one when it closes.
    void ListRectChanged(const QRect& rect);

protected:
    bool event(QEvent* event) override;
    // The open list stays under the field while its window moves; it closes when the window
    // hides or is minimised.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void TextEdited();
    void FillList();
    void SizeList();
    void PlaceList();
    void TakeRow(int row);
    QString PlaceholderText() const;

    int m_kind = kNoKind;
    TSuggestHistory m_history;
    bool m_loaded = false;
    int m_loadedCount = 0;
    QStringList m_lastSuggestions;
    QString m_typed;
    bool m_wholeTextSelected = false;
    bool m_deletingAll = false; // Backspace or Delete over the whole text
    QPointer<QListWidget> m_list;
    QPointer<QWidget> m_listWindow; // the field's window while the list is open
    TSuggestPopupMenu* m_menu;
};

} // namespace qn

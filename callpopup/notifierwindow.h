#pragma once

#include "callpopup/autohide.h"
#include "callpopup/messagelistmodel.h"
#include "callpopup/notifierview.h"
#include "uikit/imagelist.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class QLabel;
class QToolButton;

namespace qn {

class TMessageListView;
class THtmlMessageBox;
class TTAPIPopupMenu;

// The "Meldungen und Nachrichten" window: borderless, on top of other windows, without a
// task-bar entry and shown without taking the focus. A black title panel with a hide button
// sits above the list of lines; the window shows itself top right of the work area when a
// notification changed the list. The hide button hides it and clears the lines; a close
// (Alt+F4) and a minimise only hide it: without a task-bar entry a minimised window could not
// be found again, and the next notification shows it. A set hide time hides it after a fade (see TNotifierAutoHide). The
// window takes the keyboard focus only when clicked, never when the mouse passes over it.
class TQNNotifier : public QWidget, public INotifierView {
    Q_OBJECT
    Q_CLASSINFO("FormClass", "TQNNotifier")
public:
    static constexpr int kTitleHeight = 25;
    static constexpr QSize kDesignSize {377, 374};

    explicit TQNNotifier(QWidget* parent = nullptr);
    ~TQNNotifier() override;

    TMessageListView& List() const { return *m_list; }
    QLabel& Title() const { return *m_title; }
    QToolButton& HideButton() const { return *m_hideButton; }
    // Plays one sound file (the sound output); unset, sounds are skipped.
    void SetSoundPlayer(std::function<void(const QString& fileName)> play) { m_play = std::move(play); }

    // The cursor position as the countdown reads it (default: the screen cursor); none when
    // it cannot be read.
    void SetCursorReader(std::function<std::optional<QPoint>()> reader) { m_cursor = std::move(reader); }
    TNotifierAutoHide& AutoHide() { return m_autoHide; }
    // Runs a line's drag (default: the window system's drag, copy only).
    void SetDragStarter(std::function<void(QDrag& drag)> starter) { m_dragStarter = std::move(starter); }
    // Where the window keeps its size and position ("QNNotifier.*"; default the client root).
    void SetGeometryFolder(const QString& folder) { m_geometryFolder = folder; }

    // Top right of the primary work area, 5 px in from its edges.
    void PlaceTopRight();
    // Restarts the hide countdown and shows the window, or repaints the list when it is shown.
    void ShowNotifier() override;
    void ClearItems();
    // The list's context menu.
    TTAPIPopupMenu& PopupMenu() const { return *m_menu; }
    // The menu item: asks for the hide time, stores it and starts the countdown again.
    void AskHideTime();
    // Drags the selected line out: its sender's address as text, its card as the picture.
    void StartItemDrag();

    int LineCount() const override;
    const TNItem& LineItem(int index) const override;
    int FindLine(const QString& uid) const override;
    void UpdateLine(int index, const QString& text, const TNItem& item) override;
    void InsertLine(int index, const QString& text, const TNItem& item) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void PlaySound(const QString& fileName) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetOwnColours();
    void UpdateMask();
    void HideAndClear();
    void HideMinimised();

    TMessageListModel m_lines;
    TImageList m_pictures;
    QWidget* m_titlePanel = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_hideButton = nullptr;
    TMessageListView* m_list = nullptr;
    std::function<void(const QString&)> m_play;
    std::function<std::optional<QPoint>()> m_cursor;
    TNotifierAutoHide m_autoHide;
    QString m_geometryFolder;
    std::function<void(QDrag&)> m_dragStarter;
    std::optional<QPoint> m_pressPoint;
    TTAPIPopupMenu* m_menu = nullptr;
    QPointer<THtmlMessageBox> m_prompt;
};

} // namespace qn

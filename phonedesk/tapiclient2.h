#pragma once

#include "phonedesk/hublink.h"
#include "phonedesk/servermessage.h"
#include "uikit/imagelist.h"
#include "uikit/sound/wavedata.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSystemTrayIcon;
class QToolButton;

namespace qn {

class IShellLauncher;
class TCallView;
class ISoundOutput;
class THistoryMenu;
class TIO;
class TNumberField;
class TTrayMenu;
class THtmlLabel;

struct TTapiClientOptions {
    std::unique_ptr<IHubLink> hub;
    QString version;                     // empty: "Unbekannt"
    int checkIntervalMs = 15000;         // keep-alive
    int blinkIntervalMs = 500;
    bool useTray = true;                 // a tray icon where the desktop has one
    std::function<void()> closeAll;      // starts closing every program of the suite
    std::function<void()> startSetup;    // starts linesetup
    std::shared_ptr<IShellLauncher> launcher; // map links
    TIO* dataConnection = nullptr;       // the call journal's data connector (none: an empty journal)
    std::shared_ptr<ISoundOutput> sound;      // none: silent
    std::function<qint64()> tickCount;        // ms; none: the monotonic clock
    QStringList arguments;                    // the program's command line, without the program
};

// How far in from the window's left and top edges its shape starts.
constexpr int kWindowShapeInset = 5;
// The window's shape: a rounded rectangle from (5, 5) to the far corner.
QRegion WindowRegion(const QSize& size);

// The telephony window: number field, dial and hang-up, call states from the hub, history,
// tray. The call journal goes into its middle panel.
class TTapiClient2 : public QWidget, public ITapiView {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TTapiClient2")

public:
    explicit TTapiClient2(TTapiClientOptions options, QWidget* parent = nullptr);
    ~TTapiClient2() override;

    // The status line's text when nothing else is shown.
    QString VersionText() const;
    QString Status() const;
    QString Number() const;
    void SetNumber(const QString& text);
    bool HasTray() const { return m_tray != nullptr; }
    bool Blinking() const { return m_blink.isActive(); }
    bool RestartRequested() const { return m_restart; }
    TCallView* Journal() const { return m_journal; }
    TTrayMenu* TrayMenu() const { return m_trayMenu.get(); }

    // The dial button: hangs up, then dials the number of the number field when it holds one.
    void DialButtonClick();
    // Dials the number of the number field, when it holds one.
    void DialEnteredNumber();
    void HangUp();
    // A step of the dial animation, at most one per 50 ms: the handset swings until the call
    // state is known, then the panel slides down off the dial button.
    void DialAnimationTick();
    void StartSetup();
    void OpenMapRoute(bool settings);
    // The journal asks for a restart of the program.
    void RequestRestart();
    // Ends the program for real (tray menu, marker, Command 14).
    void Quit();
    // The session ends (log-off, shut-down, SIGTERM): the close step with the tray icon hidden.
    void EndSession();
    // Shows the window at the cursor and blinks it.
    void ShowAndBlink();
    // Restarts the caption's blink and brings the window to the front.
    void BlinkAndActivate();

    // ITapiView
    void RefreshCallList() override;
    void CloseAllSuitePrograms() override;
    void ShowWithNumber(const QString& number) override;
    bool PrivateFunction() const override { return m_privateFunction; }
    void SetPrivateLabel(const QString& html) override;
    void SetStatus(const QString& html) override;
    void UpdateDialState(bool connected) override;
    void RestartCheckTimer() override;

    void CheckTick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    // Moving by the caption and bottom panels, resizing from the edges and the grip corner.
    void SetUpMoveAndResize();
    // The pictures of the status line and the private label, at the form's scale.
    void SetUpStatusImages();
    void PlaceAtCursorAndBlink();
    // Back inside the work area around its centre (the tray menu's items do this first).
    void PullIntoWorkAreaAndBlink();
    void BuildTray();
    void BuildJournal();
    // Ctrl+F2, F3, F11 and F12 act on the journal; false for other keys.
    bool JournalKey(const QKeyEvent& event);
    void BuildTrayMenu();
    // Shows a hidden window while the hub is there.
    void TrayIconClicked();
    void ReadSettings();
    void WriteSize();
    void HideOrMinimise();
    void NumberChanged();
    // Drags over the number field and drops on it; false for other events.
    bool HandleNumberFieldDrop(QEvent* event);
    void Dial(const QString& number);
    // The animation panel's text, in its lower half.
    void SetDialLabel(const QString& text);
    qint64 TickCount() const;
    void BlinkTick();
    void SetCaptionColor(const QColor& color);
    void PopupHistory();
    void CreateShortcut();
    void AskQuit();
    void SetUpSounds();
    void PlayHistorySound(int sound);

    TTapiClientOptions m_options;
    bool m_privateFunction = true;
    bool m_usedGrid = true;
    bool m_quitting = false;
    bool m_sessionEnding = false;
    bool m_restart = false;
    bool m_firstShow = true;
    bool m_callStateKnown = true;
    bool m_dialBusy = false;

    QFrame* m_caption = nullptr;   // TOPP
    QLabel* m_captionLabel = nullptr;
    QToolButton* m_hideButton = nullptr;
    QWidget* m_journalPanel = nullptr; // Panel1
    TCallView* m_journal = nullptr;
    QFrame* m_bottom = nullptr;    // PC
    TNumberField* m_number = nullptr;
    QToolButton* m_historyButton = nullptr;
    QPushButton* m_dialButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    QToolButton* m_mapsButton = nullptr;
    QToolButton* m_setupButton = nullptr;
    THtmlLabel* m_private = nullptr;
    THtmlLabel* m_status = nullptr;
    TImageList m_statusImages{16, 16}; // 0 lift the handset, 1 a ringing line
    QFrame* m_dialPanel = nullptr; // FlatPanel1
    QLabel* m_dialPicture = nullptr;
    QLabel* m_dialLabel = nullptr;
    int m_dialDirection = 1;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<TTrayMenu> m_trayMenu;
    std::unique_ptr<THistoryMenu> m_history;
    TWave m_wave1; // an entry deleted from the history
    TWave m_wave2; // an entry added to it

    QTimer m_check;
    QTimer m_blink;
    int m_blinkCount = 0;
    QTimer m_dialTimer;
    QElapsedTimer m_clock;
    qint64 m_lastDialTick = 0;
};

} // namespace qn

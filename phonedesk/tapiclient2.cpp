/*
 * The dialer window: a frameless, rounded, partly transparent form with a number field, dial
 * button, status labels, a call journal panel and a tray icon. It implements ITapiView, so hub
 * messages, passed to DispatchServerMessage by the handler set in the constructor, drive its
 * status, dial animation and journal. Dialing covers the button with a panel whose handset swings
 * until UpdateDialState marks the call state known; then the panel slides down and the button
 * returns. Closing only hides or minimises unless Quit set m_quitting first; AskQuit,
 * RequestRestart and EndSession all end through Quit.
 */
#include "phonedesk/tapiclient2.h"

#include "foundation/ini/usermode.h"
#include "phonedesk/desktopshortcut.h"
#include "phonedesk/droptext.h"
#include "phonedesk/historymenu.h"
#include "phonedesk/journal/callview.h"
#include "phonedesk/historysounds.h"
#include "phonedesk/maproute.h"
#include "phonedesk/numberfield.h"
#include "phonedesk/phonenumber.h"
#include "phonedesk/traymenu.h"
#include "phonedesk/trayiconplace.h"
#include "phonedesk/trayballoon.h"
#include "ipc/hubprotocol.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/forms/formsetup.h"
#include "uikit/dragimage/dragrecord.h"
#include "uikit/sound/soundoutput.h"
#include "uikit/windows/placeatcursor.h"
#include "uikit/widgets/htmllabel.h"
#include "uikit/screens/formplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>

namespace qn {

namespace {

// Keys of the per-user settings read in ReadSettings and written by WriteSize.
const QString kUsedGrid = QStringLiteral("TTapiClient2.UsedGrid");
const QString kPrivateFunction = QStringLiteral("TTapiClient2.PrivateFunction");
const QString kHeight = QStringLiteral("TTapiClient2.Height");
const QString kWidth = QStringLiteral("TTapiClient2.Width");

// The dial timer fires every 10 ms but the animation only moves once 50 ms of TickCount have
// passed, 4 pixels per step.
constexpr int kDialStepMs = 50;
constexpr int kDialStepPixels = 4;

// A stored size within the minimum and the work area; 0 keeps the current one.
int ClampedSize(int stored, int current, int minimum, int maximum)
{
    // A stored 0 means no size was saved. max(minimum, maximum) keeps the clamp valid on a small
    // work area: stored 2000, minimum 150, area 1280 gives 1280; with an area of 100 it gives 150.
    if (stored == 0)
        return current;
    return std::clamp(stored, minimum, std::max(minimum, maximum));
}

} // namespace

QRegion WindowRegion(const QSize& size)
{
    // From (5, 5) to the far corner, with corners of 5 x 5 pixels.
    QPainterPath path;
    path.addRoundedRect(QRectF(kWindowShapeInset, kWindowShapeInset, size.width() - kWindowShapeInset,
                               size.height() - kWindowShapeInset),
                        2.5, 2.5);
    // The mask is the path's polygon, so pixels outside the rounded rectangle are neither drawn
    // nor clickable.
    return QRegion(path.toFillPolygon().toPolygon());
}

TTapiClient2::TTapiClient2(TTapiClientOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_options(std::move(options))
{
    // The elapsed clock is the tick source whenever no tickCount hook is given.
    m_clock.start();
    setObjectName(QStringLiteral("TapiClient2"));
    setWindowTitle(QStringLiteral("TAPI Wählen"));
    SetMainForm(this);
    BuildForm();
    // The history menu must exist before SetUpSounds and BuildJournal, which both set its
    // callbacks.
    m_history = std::make_unique<THistoryMenu>(THistoryFile(), this);
    m_history->onPick = [this](const QString& text) { SetNumber(text); };
    SetUpSounds();

    // ReadSettings needs the caption and bottom from BuildForm for the minimum height, and
    // BuildJournal needs m_usedGrid from ReadSettings.
    ReadSettings();
    BuildJournal();
    BuildTray();
    ApplyFormSetup(this, 1);

    connect(&m_check, &QTimer::timeout, this, &TTapiClient2::CheckTick);
    m_check.start(m_options.checkIntervalMs);
    m_blink.setInterval(m_options.blinkIntervalMs);
    connect(&m_blink, &QTimer::timeout, this, &TTapiClient2::BlinkTick);
    m_dialTimer.setInterval(10);
    connect(&m_dialTimer, &QTimer::timeout, this, &TTapiClient2::DialAnimationTick);
    // 230 of 255 opacity leaves the window slightly see-through.
    setWindowOpacity(230.0 / 255.0);

    // The journal panel exists before messages are handled: a call notification must find it.
    if (m_options.hub)
        m_options.hub->SetOnMessage([this](const TStreamStorage& data) { DispatchServerMessage(data, *this); });
}

TTapiClient2::~TTapiClient2()
{
    // The handler captures this, so it is removed before the window goes away.
    if (m_options.hub)
        m_options.hub->SetOnMessage({});
}

void TTapiClient2::ReadSettings()
{
    // A grid journal widens the minimum by half: 100 becomes 150.
    m_usedGrid = ReadUserModeBool(kUsedGrid, true);
    m_privateFunction = ReadUserModeBool(kPrivateFunction, true, {}, true);
    int minimumWidth = 100;
    if (m_usedGrid)
        minimumWidth = minimumWidth * 3 / 2;
    setMinimumWidth(minimumWidth);
    setMinimumHeight(m_caption->height() + m_bottom->height() + 20);

    // The work area of the monitor under the window's centre limits the stored size; without one a
    // 1024 x 768 area is assumed.
    const std::optional<TMonitor> monitor = MonitorInfoAtPoint(geometry().center());
    const QRect area = monitor ? monitor->workArea : QRect(0, 0, 1024, 768);
    resize(ClampedSize(ReadUserModeInteger(kWidth, 0), width(), minimumWidth, area.width()),
           ClampedSize(ReadUserModeInteger(kHeight, 0), height(), minimumHeight(), area.height()));
}

void TTapiClient2::BuildJournal()
{
    TCallViewOptions options;
    options.io = m_options.dataConnection;
    options.requestRestart = [this] { RequestRestart(); };
    m_journal = new TCallView(std::move(options), m_journalPanel);
    auto* layout = new QVBoxLayout(m_journalPanel);
    // Nothing of the journal under the left edge that the shape leaves out.
    layout->setContentsMargins(kWindowShapeInset, 0, 0, 0);
    layout->addWidget(m_journal);
    // The call list opens after the layout holds the journal, in grid form when m_usedGrid is set.
    m_journal->OpenCallList(m_usedGrid);
    // The history takes its record from the journal's current call, and none when the journal is
    // empty.
    m_history->currentRecord = [this]() -> std::optional<THistoryMenu::TRecord> {
        if (!m_journal->HasRecords())
            return std::nullopt;
        return THistoryMenu::TRecord{m_journal->CurrentField(QStringLiteral("ANAME")),
                                     m_journal->CurrentField(QStringLiteral("MSGFROM"))};
    };
}

bool TTapiClient2::JournalKey(const QKeyEvent& event)
{
    // Keypad is masked out so it does not spoil the Ctrl test. Only Ctrl+F2 goes to the date
    // filter; any other F2 returns false and reaches keyPressEvent's history popup.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_F2:
        if (modifiers != Qt::ControlModifier)
            return false;
        m_journal->FocusDateFilter();
        return true;
    case Qt::Key_F3:
        m_journal->FocusSearch();
        return true;
    case Qt::Key_F11:
        m_journal->PriorRecord();
        return true;
    case Qt::Key_F12:
        m_journal->NextRecord();
        return true;
    default:
        return false;
    }
}

void TTapiClient2::WriteSize()
{
    WriteUserModeInteger(kHeight, height());
    WriteUserModeInteger(kWidth, width());
}

void TTapiClient2::BuildTray()
{
    // The tray menu is built even without a tray icon, so m_trayMenu always exists after
    // BuildTray.
    BuildTrayMenu();
    if (!m_options.useTray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QStringLiteral("Hier klicken"));
    // The menu pops up by itself rather than as the icon's context menu: a tray host that
    // draws the icon's menu itself would show its captions' markup.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context)
            m_trayMenu->Popup(QCursor::pos());
        else if (reason == QSystemTrayIcon::Trigger)
            TrayIconClicked();
    });
    m_tray->show();
    // Our own balloon: Qt's, without a notification service, opens at the screen's corner.
    const auto iconPlace = [tray = QPointer<QSystemTrayIcon>(m_tray)] { return tray ? TrayIconPlace(*tray) : QRect(); };
    auto* balloon = new TTrayBalloon(QStringLiteral("LU-MO"), QStringLiteral("Telefon"), iconPlace, 10000, this);
    balloon->Start();
}

void TTapiClient2::BuildTrayMenu()
{
    m_trayMenu = std::make_unique<TTrayMenu>();
    m_trayMenu->beforeItem = [this] { PullIntoWorkAreaAndBlink(); };
    m_trayMenu->onOpen = [this] { TrayIconClicked(); };
    m_trayMenu->onSetup = [this] { StartSetup(); };
    m_trayMenu->onShortcut = [this] { CreateShortcut(); };
    m_trayMenu->onQuit = [this] { AskQuit(); };
}

void TTapiClient2::TrayIconClicked()
{
    // A click only opens the window while the hub knows this client and the window is hidden.
    if (m_options.hub && m_options.hub->IsRegistered() && isHidden())
        ShowAndBlink();
}

QString TTapiClient2::VersionText() const
{
    const QString version = m_options.version.isEmpty() ? QStringLiteral("Unbekannt") : m_options.version;
    return QStringLiteral("TAPI </b><FONT color=\"#0080FF\">Version: <b>") + version;
}

QString TTapiClient2::Status() const { return m_status->HTMLText(); }
QString TTapiClient2::Number() const { return m_number->text(); }
void TTapiClient2::SetNumber(const QString& text) { m_number->setText(text); }

void TTapiClient2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The version text is set on the first show only; later statuses are left as they are.
    if (m_firstShow) {
        m_firstShow = false;
        SetStatus(VersionText());
    }
    // Shows made by the program place the window at the cursor; shows the system makes by itself
    // do not.
    if (!event->spontaneous())
        PlaceAtCursorAndBlink();
    m_number->setFocus();
}

void TTapiClient2::hideEvent(QHideEvent* event)
{
    // Every hide stores the size, so hiding into the tray keeps it too.
    WriteSize();
    QWidget::hideEvent(event);
}

void TTapiClient2::closeEvent(QCloseEvent* event)
{
    // Without m_quitting a close only hides into the tray or minimises; Quit sets the flag first.
    if (!m_quitting) {
        event->ignore();
        HideOrMinimise();
        return;
    }
    WriteSize();
    m_check.stop();
    // The tray icon is hidden only when the session ends.
    if (m_sessionEnding && m_tray)
        m_tray->hide();
    event->accept();
}

void TTapiClient2::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Minimising hides the window into the tray; without a tray it stays a normal minimise.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && m_tray) {
        // The minimised state is taken back and the hide runs from the event loop, so the window
        // goes to the tray rather than the task bar.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TTapiClient2::HideOrMinimise()
{
    if (m_tray)
        hide();
    else
        showMinimized();
}

void TTapiClient2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The mask is rebuilt on each resize, because WindowRegion depends on the size.
    setMask(WindowRegion(size()));
}

void TTapiClient2::keyPressEvent(QKeyEvent* event)
{
    if (JournalKey(*event))
        return;
    // Keys from the keypad count as plain.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter dials only from the number field and only while the button is enabled.
        if (focusWidget() == m_number && m_dialButton->isEnabled())
            m_dialButton->click();
        return;
    case Qt::Key_F4:
        m_number->setFocus();
        return;
    case Qt::Key_F7:
        m_setupButton->click();
        return;
    case Qt::Key_F8:
        m_stopButton->click();
        return;
    case Qt::Key_F2:
        // F2 with modifiers, or outside the number field, goes on to the base handler.
        if (plain && focusWidget() == m_number) {
            PopupHistory();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool TTapiClient2::eventFilter(QObject* watched, QEvent* event)
{
    // The form previews the keys of its children.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        static const int previewed[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2,  Qt::Key_F3,
                                        Qt::Key_F4,     Qt::Key_F7,    Qt::Key_F8,  Qt::Key_F11,
                                        Qt::Key_F12};
        // Listed keys go to keyPressEvent and are consumed, so the focused child never gets them
        // even when keyPressEvent does nothing with them.
        if (std::find(std::begin(previewed), std::end(previewed), key->key()) != std::end(previewed)) {
            keyPressEvent(key);
            return true;
        }
    }
    if (watched == m_number && HandleNumberFieldDrop(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TTapiClient2::HandleNumberFieldDrop(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    // Both plain text and the drag record format are taken; anything else is left to the field.
    if (!data || (!data->hasText() && !data->hasFormat(QLatin1StringView(kDragRecordMimeType))))
        return false;
    // Only the drop sets the number; enter and move are just accepted so the drop is allowed.
    if (type == QEvent::Drop)
        SetNumber(DropTextForNumberField(*data));
    // Always a copy: a move would let the source delete what was dropped.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true;
}

void TTapiClient2::NumberChanged()
{
    const QString text = m_number->text().trimmed();
    // While a dial is busy the button's state belongs to the animation and UpdateDialState.
    if (!m_dialBusy)
        m_dialButton->setEnabled(!text.isEmpty());
    const QString number = ExtractPhoneNumber(text);
    SetStatus(number.isEmpty() ? VersionText()
                               : QStringLiteral("</b>Nummer erkannt: <b><FONT color=\"#0080FF\">") + number);
    // Restarting the check timer keeps the number status up for a full interval before the version
    // text returns.
    RestartCheckTimer();
}

void TTapiClient2::DialButtonClick()
{
    if (m_dialBusy)
        return;
    // Any call in progress is hung up before the new number is sent.
    HangUp();
    DialEnteredNumber();
}

void TTapiClient2::DialEnteredNumber()
{
    const QString number = ExtractPhoneNumber(m_number->text().trimmed()).trimmed();
    if (number.isEmpty())
        return;
    Dial(number);
    SetStatus(QStringLiteral("</b>Nummer <FONT color=\"#0080FF\"><b>") + number
              + QStringLiteral("</b><FONT color=\"clblack\"> wird gewählt..."));
}

void TTapiClient2::Dial(const QString& number)
{
    // The panel lies exactly over the button, which is hidden under it.
    m_dialPanel->setGeometry(m_dialButton->geometry());
    SetDialLabel(QStringLiteral("Wählen.."));
    // The handset swings in the upper half, above the label.
    m_dialPicture->move(2, std::max(1, (m_dialPanel->height() / 2 - m_dialPicture->height()) / 2));
    m_dialPanel->show();
    m_dialPanel->raise();
    m_dialDirection = 1;
    m_dialButton->hide();
    m_dialBusy = true;
    m_dialButton->setEnabled(false);
    m_lastDialTick = TickCount();
    // Until a call state is known the tick swings the handset instead of sliding the panel away.
    m_callStateKnown = false;
    m_dialTimer.start();

    // Without a hub the animation still runs but nothing is sent.
    if (!m_options.hub)
        return;
    TStreamStorage values;
    values.WriteString(hub::value::Number, number);
    m_options.hub->Send(hub::command::Dial, 0, values);
}

void TTapiClient2::SetDialLabel(const QString& text)
{
    m_dialLabel->setText(text);
    m_dialLabel->adjustSize();
    m_dialLabel->move(10, m_dialPanel->height() / 2);
}

void TTapiClient2::HangUp()
{
    if (m_options.hub)
        m_options.hub->Send(hub::command::HangUp, 0);
}

qint64 TTapiClient2::TickCount() const
{
    // The tickCount hook, when set, replaces the elapsed clock.
    return m_options.tickCount ? m_options.tickCount() : m_clock.elapsed();
}

void TTapiClient2::DialAnimationTick()
{
    const qint64 now = TickCount();
    // With ticks at 10 ms, only about every fifth tick passes this test.
    if (now - m_lastDialTick < kDialStepMs)
        return;
    m_lastDialTick = now;
    if (m_callStateKnown) {
        // The button shows again under the panel as it slides off; enabled once it is gone.
        m_dialButton->show();
        m_dialPanel->move(m_dialPanel->x(), m_dialPanel->y() + kDialStepPixels);
        // The panel slides until its top passes the button's bottom edge, then it hides and the
        // button is enabled if the field holds text.
        if (m_dialPanel->y() >= m_dialButton->geometry().bottom() + 1) {
            m_dialTimer.stop();
            m_dialPanel->hide();
            m_dialButton->show();
            m_dialButton->setEnabled(!m_number->text().trimmed().isEmpty());
        }
        return;
    }
    const int limit = m_dialPanel->width() - m_dialPicture->width();
    int left = m_dialPicture->x() + m_dialDirection * kDialStepPixels;
    // The handset bounces between 2 and limit: with limit 30 at 28 going right, 32 becomes 30 and
    // the direction turns.
    if (left > limit) {
        m_dialDirection = -1;
        left = limit;
    } else if (left < 1) {
        m_dialDirection = 1;
        left = 2;
    }
    m_dialPicture->move(left, m_dialPicture->y());
}

void TTapiClient2::UpdateDialState(bool connected)
{
    // Connected, the button shows enabled while its busy mark still blocks clicks.
    if (connected)
        SetDialLabel(QStringLiteral("Verbunden!"));
    else
        m_dialBusy = false;
    // Whatever the state, the button's enabled state follows whether the field holds text.
    m_dialButton->setEnabled(!m_number->text().trimmed().isEmpty());
    m_callStateKnown = true;
}

void TTapiClient2::RefreshCallList()
{
    m_journal->RefreshCallList();
}

void TTapiClient2::CloseAllSuitePrograms()
{
    if (m_options.closeAll)
        m_options.closeAll();
}

void TTapiClient2::ShowWithNumber(const QString& number)
{
    SetNumber(number);
    ShowAndBlink();
}

void TTapiClient2::ShowAndBlink()
{
    // A hidden or minimised window is first restored, then placed and blinked.
    if (isHidden() || isMinimized())
        showNormal();
    PlaceAtCursorAndBlink();
}

void TTapiClient2::PlaceAtCursorAndBlink()
{
    PlaceFormAtCursor(this, true);
    BlinkAndActivate();
}

void TTapiClient2::BlinkAndActivate()
{
    m_blinkCount = 0;
    m_blink.start();
    raise();
    activateWindow();
}

void TTapiClient2::PullIntoWorkAreaAndBlink()
{
    PlaceFormAtCursor(this, false);
    BlinkAndActivate();
}

void TTapiClient2::BlinkTick()
{
    const bool black = m_caption->palette().color(QPalette::Window) == Qt::black;
    SetCaptionColor(black ? Qt::red : Qt::black);
    // Six ticks pass before the stop, so the caption turns red three times and ends black;
    // BlinkAndActivate resets the count for the next blink.
    if (m_blinkCount == 5) {
        m_blink.stop();
        m_blinkCount = 0;
        SetCaptionColor(Qt::black);
    }
    ++m_blinkCount;
}

void TTapiClient2::SetCaptionColor(const QColor& color)
{
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    m_caption->setPalette(palette);
    // The hide button takes the same palette so it blinks along with the caption.
    m_hideButton->setPalette(palette);
}

void TTapiClient2::SetPrivateLabel(const QString& html) { m_private->SetHTMLText(html); }
void TTapiClient2::SetStatus(const QString& html) { m_status->SetHTMLText(html); }

// start() without an interval reuses the one set in the constructor, restarting the full wait.
void TTapiClient2::RestartCheckTimer() { m_check.start(); }

void TTapiClient2::CheckTick()
{
    if (!m_options.hub)
        return;
    // A hub that was restarted forgot this client: one short try per tick finds it again.
    if (!m_options.hub->IsRegistered() && !m_options.hub->TryRegister())
        return;
    // Once registered, the status goes back to the version text and the hub is asked to check the
    // registration.
    SetStatus(VersionText());
    m_options.hub->Send(hub::command::CheckRegistration, 0);
}

void TTapiClient2::StartSetup()
{
    if (m_options.startSetup)
        m_options.startSetup();
}

void TTapiClient2::OpenMapRoute(bool settings)
{
    // The journal's current call gives the address.
    ShowMapRoute(settings ? QString() : m_journal->CurrentField(QStringLiteral("ANAME")), m_options.launcher, this);
}

void TTapiClient2::PopupHistory()
{
    m_history->SetPopupComponent(m_number);
    // The history pops up at the top centre of the number field.
    m_history->Popup(m_number->mapToGlobal(QPoint(m_number->width() / 2, 0)));
}

void TTapiClient2::CreateShortcut()
{
    QString error;
    if (CreateDesktopShortcut(QApplication::applicationFilePath(), ShortcutArguments(m_options.arguments),
                              QStringLiteral("QN-Tapi "), &error)) {
        ShowMessageBox(QStringLiteral("Die Verknüpfung wurde auf dem Desktop unter folgenden Namen erzeugt:"
                                      "<BR><B>QN-Tapi </B>"));
    } else {
        ShowMessageBox(error);
    }
}

void TTapiClient2::SetUpSounds()
{
    m_wave1.WaveData().SetData(HistoryDeletedSound());
    m_wave2.WaveData().SetData(HistoryAddedSound());
    m_history->playSound = [this](int sound) { PlayHistorySound(sound); };
}

void TTapiClient2::PlayHistorySound(int sound)
{
    // Sound 1 plays the deleted sound, any other the added sound; without a sound output nothing
    // plays.
    if (m_options.sound)
        (sound == 1 ? m_wave1 : m_wave2).Play(*m_options.sound);
}

void TTapiClient2::AskQuit()
{
    if (AskQuestionBox(QStringLiteral("<b>Wirklich</b> beenden?")))
        Quit();
}

void TTapiClient2::RequestRestart()
{
    // m_restart is set before Quit so it holds by the time the program ends.
    m_restart = true;
    Quit();
}

void TTapiClient2::EndSession()
{
    // A second end of session is ignored, so Quit runs once.
    if (m_sessionEnding)
        return;
    m_sessionEnding = true;
    // A resize or move the desktop made just before the end may still be on its way to us:
    // take it in first, so that the size written is the one the user left.
    QGuiApplication::sync();
    Quit();
}

void TTapiClient2::Quit()
{
    // m_quitting must be set before close(), or closeEvent would only hide the window.
    m_quitting = true;
    close();
    QApplication::quit();
}

} // namespace qn

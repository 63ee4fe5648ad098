/*
 * The setup window for linehub. It builds its controls disabled, and on the first show it centres
 * itself and asks the hub for the settings. The reply matching its request id fills the controls
 * and enables them. Edits through the combo boxes and the account, Fritz!Box and caller-rule
 * dialogs change only the window's member copies. "Übernehmen" sends those copies as one settings
 * command and closes the window. The two links send a rebuild request or show the last update on
 * their own.
 */
#include "tools/linesetup/setupfrm.h"

#include "foundation/files/stringlist.h"
#include "linehub/server.h"
#include "tools/linesetup/accountsubsetup.h"
#include "tools/linesetup/checkcombobox.h"
#include "tools/linesetup/cronhours.h"
#include "tools/linesetup/fritzsetup.h"
#include "tools/linesetup/mandantlist.h"
#include "tools/linesetup/namedbutton.h"
#include "tools/linesetup/screencentre.h"
#include "tools/linesetup/setuphub.h"
#include "tools/linesetup/textedit.h"
#include "ipc/customclient.h"
#include "ipc/hubprotocol.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/forms/formsetup.h"
#include "uikit/widgets/htmllabel.h"
#include "uikit/screens/formplacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace qn {

namespace {

// One entry per hour from 0 to 23, so an entry's index is its hour.
QStringList HourItems()
{
    QStringList items;
    for (int hour = 0; hour < 24; ++hour)
        items.append(HourItemText(hour));
    return items;
}

} // namespace

TSetupFrm::TSetupFrm(TSetupFormOptions options, QWidget* parent)
    : QWidget(parent, Qt::Dialog)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("SetupFrm"));
    setWindowTitle(QStringLiteral("Einstellen"));
    // Registered as main form, which the placement rules fall back to when there is no active
    // form.
    SetMainForm(this);
    // The accounts object gets its file, media folder and default templates before any settings
    // load into it.
    m_accounts.SetFilePath(m_options.accountsFile);
    m_accounts.SetMediaFolder(m_options.mediaFolder);
    m_accounts.SetDefaultTemplates(TServer::NotifierTemplate(), TServer::NotifierSmallTemplate());
    BuildForm();
    if (m_options.hub) {
        // Every hub message comes here; SettingsReply drops those that are not the answer to this
        // window's request.
        m_options.hub->SetOnMessage([this](const TStreamStorage& data, qint32 id) { SettingsReply(data, id); });
    }
    ApplyFormSetup(this, 1);
}

TSetupFrm::~TSetupFrm() = default;

void TSetupFrm::BuildForm()
{
    m_account = NamedButton(this, "FTAPI", QStringLiteral("TAPI einstellen"));
    m_hours = new TCheckComboBox(this);
    m_hours->setObjectName(QStringLiteral("DCListCron"));
    m_mandantLabel = new THtmlLabel(this);
    m_mandantLabel->setObjectName(QStringLiteral("HTMLabel2"));
    m_mandantLabel->SetAutoSizing(true);
    // The "x" anchor opens the info box and the "y" anchor starts a rebuild, as OnAnchorTarget
    // below dispatches.
    m_mandantLabel->SetHTMLText(QStringLiteral("Folgende Mandanten berücksichtigen:  <A href=\"x\">Info</A><br>"
                                               "<A href=\"y\">Jetzt aktualisieren</A>"));
    m_mandantList = new TCheckComboBox(this);
    m_mandantList->setObjectName(QStringLiteral("DCListMandants"));
    m_router = NamedButton(this, "FlatSpeedButton1", QStringLiteral("Fritz!Box einstellen"), "TFlatSpeedButton");
    m_rules = NamedButton(this, "FlatSpeedButton2", QStringLiteral("Sonderbehandlung"), "TFlatSpeedButton");
    m_cancel = NamedButton(this, "FlatButton1", QStringLiteral("Abbruch"), "TFlatButton");
    m_ok = NamedButton(this, "FOK", QStringLiteral("Übernehmen"));
    m_ok->setDefault(true);

    auto* routerRow = new QHBoxLayout;
    routerRow->addWidget(new QLabel(QStringLiteral("Fritz!Box für eingehende Anrufe benutzen:"), this), 1);
    routerRow->addWidget(m_router);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_rules);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_account, 0, Qt::AlignLeft);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("Adressdatenbank zu folgenden Zeiten erneuern:"), this));
    layout->addWidget(m_hours);
    layout->addSpacing(6);
    layout->addWidget(m_mandantLabel);
    layout->addWidget(m_mandantList);
    layout->addSpacing(6);
    layout->addLayout(routerRow);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // A dialog border: the window keeps the size its controls need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_hours->setMinimumWidth(420);

    // Waiting for linehub's settings: nothing to edit yet.
    SetEditable(false);

    connect(m_account, &QPushButton::clicked, this, &TSetupFrm::EditAccount);
    connect(m_router, &QPushButton::clicked, this, &TSetupFrm::EditRouter);
    connect(m_rules, &QPushButton::clicked, this, &TSetupFrm::EditCallerRules);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ok, &QPushButton::clicked, this, &TSetupFrm::Apply);
    connect(m_hours, &TCheckComboBox::TicksChanged, this, [this] {
        // Value-initialized, so hours without a tick stay off when the list is shorter than 24,
        // and ticks past 24 are ignored.
        TCronHours hours {};
        const QList<bool> ticks = m_hours->Ticks();
        for (qsizetype hour = 0; hour < ticks.size() && hour < 24; ++hour)
            hours[static_cast<size_t>(hour)] = ticks.at(hour);
        m_cronMask = CronMaskOfHours(hours);
    });
    connect(m_mandantList, &TCheckComboBox::TicksChanged, this,
            [this] { m_mandants = RespectedMandants(m_mandantList->Items(), m_mandantList->Ticks()); });
    m_mandantLabel->OnAnchorTarget = [this](const QString& target) {
        // Any target other than "y" shows the last update.
        if (target == u"y")
            RequestDatabaseRebuild();
        else
            ShowLastUpdate();
    };
}

void TSetupFrm::SetEditable(bool editable)
{
    // Cancel is left out so the window can always be closed, even while waiting for a reply or
    // after a failed connect.
    const QList<QWidget*> controls {m_account, m_hours, m_mandantList, m_router, m_rules, m_ok};
    for (QWidget* control : controls)
        control->setEnabled(editable);
}

void TSetupFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window shows first, centred on the screen; joining the hub may take a while.
    if (!m_requested) {
        m_requested = true;
        CentreOnScreen(this);
        // The zero-delay timer runs the request from the event loop after the show event returns.
        QTimer::singleShot(0, this, &TSetupFrm::RequestSettings);
    }
}

void TSetupFrm::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget lacks a dialog's Escape handling, so Escape closes the window here like
    // "Abbruch".
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSetupFrm::Tell(const QString& text)
{
    OpenMessageBox(text, {}, {}, {}, this);
}

void TSetupFrm::RequestSettings()
{
    // Without a hub or a connection the function returns silently, and the controls stay disabled.
    if (!m_options.hub || !m_options.hub->Connect())
        return;
    // The id is stored before sending, so any reply that arrives afterward is matched against it.
    m_requestId = TCustomClient::NewRequestId();
    if (!m_options.hub->Send(hub::command::RequestSettings, m_requestId, {}))
        Tell(QStringLiteral("Die Einstellungen konnten nicht vom Server geholt werden."));
}

void TSetupFrm::SettingsReply(const TStreamStorage& data, qint32 messageId)
{
    const std::optional<TSetupSettings> settings = ReadSettingsReply(data, messageId, m_requestId);
    if (settings)
        Fill(*settings);
}

void TSetupFrm::Fill(const TSetupSettings& settings)
{
    m_settings = settings;
    // Each reply starts over: the accounts are reloaded from linehub's block and given a default
    // account, and the edited flag is cleared so an unedited account is not sent back.
    m_accounts.LoadFromStream(settings.Accounts);
    m_accounts.EnsureDefaultAccount();
    m_accountEdited = false;

    // The mask goes back as the list shows it: entries the list cannot show are dropped.
    const TCronHours hours = HoursOfCronMask(settings.CronMask);
    m_cronMask = CronMaskOfHours(hours);
    m_hours->SetItems(HourItems(), QList<bool>(hours.begin(), hours.end()));
    // Kept as linehub sent it until a tick changes, so respected mandants that are no longer
    // installed survive an apply that leaves the list alone.
    m_mandants = settings.Mandants;
    const QStringList mandants = MandantItems(settings.AllMandants);
    m_mandantList->SetItems(mandants, MandantTicks(mandants, settings.Mandants));
    m_extraSet = settings.ExtraSet;
    m_fritz = settings.Fritz;

    SetEditable(true);
}

TSetupChanges TSetupFrm::Changes()
{
    TSetupChanges changes;
    changes.Mandants = m_mandants;
    changes.CronMask = m_cronMask;
    changes.ExtraSet = m_extraSet;
    changes.Fritz = m_fritz;
    // The block goes (and the sound is copied beside linehub's accounts) only once the
    // account was edited and the user takes the settings over.
    if (m_accountEdited)
        changes.Accounts = m_accounts.SaveToStream();
    return changes;
}

void TSetupFrm::Apply()
{
    // Nothing is sent before a reply was filled in or without a hub; the button stays disabled
    // until then anyway.
    if (!m_settings || !m_options.hub)
        return;
    // Request id 0 because no reply is awaited. On failure the window stays open with its edits so
    // the user can try again.
    if (!m_options.hub->Send(hub::command::Settings, 0, SettingsValues(Changes()))) {
        Tell(QStringLiteral("Die Einstellungen konnten nicht an den Server übergeben werden.\r\n"
                            "Bitte prüfen Sie, ob der Server läuft, und versuchen Sie es noch einmal."));
        return;
    }
    close();
}

void TSetupFrm::RequestDatabaseRebuild()
{
    if (m_options.hub && m_options.hub->Send(hub::command::RebuildCallerNames, 0, {}))
        Tell(QStringLiteral("Neuaufbau der Datenbank wurde angestoßen.\r\nDer Vorgang wird im Hintergrund ausgeführt."));
    else
        Tell(QStringLiteral("Der Neuaufbau der Datenbank konnte nicht beim Server angestoßen werden."));
}

void TSetupFrm::ShowLastUpdate()
{
    // Before any reply the empty text yields the "Noch keine Datenbank" message.
    Tell(LastUpdateBoxText(m_settings ? m_settings->LastUpdate : QString()));
}

void TSetupFrm::EditAccount()
{
    if (!m_settings)
        return;
    // Only account 0 is edited here; ensuring a default account first makes GetAccount(0) exist.
    m_accounts.EnsureDefaultAccount();
    TStringList devices;
    // TStringList splits linehub's device list into lines for the dialog.
    devices.SetText(m_settings->DeviceList);
    auto* dialog = new TAccountSubSetup(m_accounts.GetAccount(0), devices.List(),
                                        m_options.mediaFolder, m_options.sound, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Copied back only on accept; the flag makes Changes include the whole accounts block.
        m_accounts.GetAccount(0) = dialog->Account();
        m_accountEdited = true;
    });
    dialog->open();
}

void TSetupFrm::EditRouter()
{
    // The dialog starts from the current Fritz!Box values, which are replaced only when it is
    // accepted.
    auto* dialog = new TFritzSetup(m_fritz, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { m_fritz = dialog->Record(); });
    dialog->open();
}

void TSetupFrm::EditCallerRules()
{
    if (!m_settings)
        return;
    auto* editor = new TExtraTextEdit(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    TStringList lines;
    // linehub's rules text is split into lines for the editor; on accept the editor's text
    // replaces m_extraSet.
    lines.SetText(m_extraSet);
    editor->SetLines(lines.List());
    connect(editor, &QDialog::accepted, this, [this, editor] { m_extraSet = editor->Text(); });
    editor->open();
}

void TSetupFrm::Activate()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // Called through the program marker when a second start asks. A minimized window is restored
    // first, then raised, activated and flagged with an alert in case focus stays elsewhere.
    QApplication::alert(this);
}

} // namespace qn

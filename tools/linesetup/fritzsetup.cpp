/*
 * Edits a copy of the router call monitor's settings, which accept writes back. The constructor
 * builds the panel m_main inside a fixed-size layout and fills the fields from the record.
 * StartTest hides the panel under a grey cover and creates a TCallMonitor for the entered port and
 * host. The test then waits for the first of three events: the monitor turns active, the monitor
 * reports a failed attempt, or m_testTimer runs out. FinishTest acts only on the first of these;
 * it restores the panel and reports the result in a box and through TestFinished. While m_testing
 * is set, accept, reject, closing and a second StartTest all do nothing.
 */
#include "tools/linesetup/fritzsetup.h"

#include "foundation/base/busycursor.h"
#include "linehub/lines/callmonitor.h"
#include "tools/linesetup/namedbutton.h"
#include "tools/linesetup/screencentre.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/forms/formsetup.h"
#include "uikit/overlay/blendwait.h"
#include "uikit/widgets/htmllabel.h"
#include "uikit/windows/frontkeeper.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

namespace qn {

namespace {

// The two result boxes' texts; the tests compare them word for word.
const QString kReady = QStringLiteral("Die Fritz!Box scheint bereit zu sein.");
const QString kNotReachable = QStringLiteral("Die Fritz!Box kann nicht angesprochen werden.");
// What a line edit keeps free on each side of its text inside the frame.
constexpr int kLineEditTextMargin = 2;

} // namespace

TFritzSetup::TFritzSetup(const TFritzRc& record, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
{
    setObjectName(QStringLiteral("FritzSetup"));
    setWindowTitle(QStringLiteral("Accounts"));

    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("Pmain"));
    auto* header = new THtmlLabel(m_main);
    header->setObjectName(QStringLiteral("HTMLabel1"));
    header->SetAutoSizing(true);
    header->SetHTMLText(QStringLiteral("<B>Fritz!Box:</B><br>Für diese Funktion benötigen Sie eine Fritz!Box mit "
                                       "freigeschalteten <B>Port 1012</B> <A href=\"xxx\">Info</A>"));
    // The link's target is ignored; any click opens the explanation box.
    header->OnAnchorTarget = [this](const QString&) {
        OpenMessageBox(QStringLiteral(
                           "Für diese Funktion muss an der Fritz!Box der Anrufmonitor (Port 1012) freigeschaltet sein."
                           "\r\nDazu wählen Sie an einem Telefon, das an der Fritz!Box angeschlossen ist, <b>#96*5*</b>."
                           "\r\nMit <b>#96*4*</b> wird der Anrufmonitor wieder abgeschaltet."),
                       {}, {}, {}, this);
    };

    m_port = new QLineEdit(m_main);
    m_port->setObjectName(QStringLiteral("DC_PORT"));
    m_host = new QLineEdit(m_main);
    m_host->setObjectName(QStringLiteral("DC_HOST"));
    m_msn = new QLineEdit(m_main);
    m_msn->setObjectName(QStringLiteral("DC_MSN"));
    const QString msnHint = QStringLiteral("Eine Liste von Nummern (MSN) mit Komma getrennt");
    m_msn->setPlaceholderText(msnHint);
    m_msn->setToolTip(msnHint);
    auto* msnLabel = new THtmlLabel(m_main);
    msnLabel->setObjectName(QStringLiteral("LB_DC_ACCPOPPASS"));
    msnLabel->SetAutoSizing(true);
    msnLabel->SetHTMLText(QStringLiteral("Nummern: <A href=\"msn\">MSN</A>"));
    msnLabel->OnAnchorTarget = [this](const QString&) {
        OpenMessageBox(QStringLiteral("MSN: Das sind Ihre eigenen Telefonnummern.\r\nGeben Sie eine Liste der Nummern, "
                                      "die signalisiert werden sollen, mit Komma getrennt ein.\r\nWenn Sie die Nummern "
                                      "nicht wissen, schauen Sie in die Einstellungen der Fritz!Box unter "
                                      "\"Eigene Rufnummern\"."),
                       {}, {}, {}, this);
    };
    m_enabled = new QCheckBox(QStringLiteral("Aktivieren"), m_main);
    m_enabled->setObjectName(QStringLiteral("SC_FRITZON"));

    auto* defaults = NamedButton(m_main, "FlatSpeedButton1", QStringLiteral("Standardwerte"), "TFlatSpeedButton");
    auto* test = NamedButton(m_main, "FlatSpeedButton2", QStringLiteral("Testen"), "TFlatSpeedButton");
    auto* cancel = NamedButton(m_main, "FlatButton1", QStringLiteral("Abbruch"), "TFlatButton");
    // The "&" makes "W" the button's mnemonic.
    auto* ok = NamedButton(m_main, "FOK", QStringLiteral("&Weiter"));
    ok->setDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Port:"), m_main), 0, 0);
    fields->addWidget(m_port, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Host:"), m_main), 1, 0);
    fields->addWidget(m_host, 1, 1);
    fields->addWidget(msnLabel, 2, 0);
    fields->addWidget(m_msn, 2, 1);
    fields->addWidget(m_enabled, 3, 1);
    fields->setColumnStretch(1, 1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(defaults);
    tools->addWidget(test);
    tools->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* mainLayout = new QVBoxLayout(m_main);
    mainLayout->addWidget(header);
    mainLayout->addLayout(fields);
    mainLayout->addLayout(tools);
    mainLayout->addStretch();
    mainLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_main);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog keeps its size while the panel hides under the test's cover.
    QSizePolicy keepSize = m_main->sizePolicy();
    keepSize.setRetainSizeWhenHidden(true);
    m_main->setSizePolicy(keepSize);
    m_main->setMinimumWidth(420);

    connect(defaults, &QPushButton::clicked, this, &TFritzSetup::SetDefaults);
    connect(test, &QPushButton::clicked, this, &TFritzSetup::StartTest);
    // The buttons go through the overridden slots, so they too are refused while a test runs.
    connect(cancel, &QPushButton::clicked, this, &TFritzSetup::reject);
    connect(ok, &QPushButton::clicked, this, &TFritzSetup::accept);
    // The test's own limit, also for a router name that no name server answers for.
    m_testTimer.setSingleShot(true);
    connect(&m_testTimer, &QTimer::timeout, this, [this] { FinishTest(false); });
    // Back in front of linesetup's main window once a second while open.
    new TFrontKeeper(this);
    ApplyFormSetup(this, 1);
    // The empty field shows its whole hint, in the font the set-up gave it: the field
    // (and with it the dialog) grows to the hint's width.
    const int frame = m_msn->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_msn);
    const QMargins text = m_msn->textMargins();
    // The width is the hint's advance, plus the frame on both sides, the text margins, 2 px inside
    // on each side and 1 more pixel.
    m_msn->setMinimumWidth(m_msn->fontMetrics().horizontalAdvance(msnHint) + 2 * frame + text.left() + text.right()
                           + 2 * kLineEditTextMargin + 1);

    // The fields are filled last, from the record given.
    m_port->setText(QString::number(m_record.Port));
    m_host->setText(m_record.Host);
    m_msn->setText(m_record.MSN);
    m_enabled->setChecked(m_record.Enabled);
}

TFritzSetup::~TFritzSetup() = default;

void TFritzSetup::SetDefaults()
{
    // Only port and host are reset; the numbers and the check box keep what they had.
    m_port->setText(QString::number(TLocalSetup::kDefaultFritzPort));
    m_host->setText(TLocalSetup::DefaultFritzHost());
}

void TFritzSetup::StartTest()
{
    // A second click while a test runs is ignored.
    if (m_testing)
        return;
    m_testing = true;
    // A greyed picture of the panel stands in for it while the panel hides: nothing can be
    // changed, closed or tested again until the test is over. The event loop runs on, so the
    // cover is drawn and stays drawn however long the router takes.
    m_cover = new TBlendWait(this, m_main, true, 20);
    m_main->hide();
    // The busy cursor stays until FinishTest resets it.
    m_busy = std::make_unique<TBusyCursorScope>();

    // A fresh monitor for each test, so nothing from an earlier test carries over.
    m_monitor = std::make_unique<TCallMonitor>();
    TCallMonitor::TRetryDelays delays;
    // The monitor's connect timeout is the same as the dialog's own limit.
    delays.connectTimeout = m_testTimeout;
    m_monitor->SetRetryDelays(delays);
    if (m_hostLookup)
        m_monitor->SetHostLookup(m_hostLookup);
    // Only a change to active counts as success; a change to inactive is left to AttemptFailed or
    // the timer.
    connect(m_monitor.get(), &TCallMonitor::ActiveChanged, this, [this](bool active) {
        if (active)
            FinishTest(true);
    });
    connect(m_monitor.get(), &TCallMonitor::AttemptFailed, this, [this] { FinishTest(false); });
    // The timer is started before SetActive, so even a name lookup that never answers ends at the
    // limit.
    m_testTimer.start(m_testTimeout);
    m_monitor->SetPort(PortFromText(m_port->text()));
    m_monitor->SetHost(m_host->text().trimmed());
    m_monitor->SetActive(true);
}

void TFritzSetup::FinishTest(bool ready)
{
    // The timer and the monitor's signals can each arrive; only the first one ends the test.
    if (!m_testing)
        return;
    m_testTimer.stop();
    // Called from the monitor's own signal: it goes once that has returned.
    m_monitor->disconnect(this);
    m_monitor.release()->deleteLater();
    // m_cover is a QPointer, so if the cover is already gone this deletes null.
    delete m_cover;
    m_main->show();
    m_busy.reset();
    raise();
    activateWindow();
    // Cleared before the box and the signal, so slots on TestFinished already see Testing() as
    // false and can close the dialog.
    m_testing = false;
    OpenMessageBox(ready ? kReady : kNotReachable, {}, {}, {}, this);
    Q_EMIT TestFinished(ready);
}

void TFritzSetup::accept()
{
    if (m_testing)
        return;
    // The port is parsed and written back, so the field shows what is stored: " 2000 " gives 2000,
    // and "abc" gives the default 1012.
    m_record.Port = PortFromText(m_port->text());
    m_port->setText(QString::number(m_record.Port));
    m_record.Host = m_host->text().trimmed();
    // The numbers are trimmed, so a field holding only a blank stores an empty text.
    m_record.MSN = m_msn->text().trimmed();
    m_record.Enabled = m_enabled->isChecked();
    QDialog::accept();
}

void TFritzSetup::reject()
{
    if (!m_testing)
        QDialog::reject();
}

void TFritzSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred only on shows that the program asks for, not on spontaneous ones from the window
    // system.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TFritzSetup::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open until the test is over.
    if (m_testing)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace qn

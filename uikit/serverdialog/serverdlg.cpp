/*
 * Builds the server-choice dialog and the helper that shows it. The constructor fills the address
 * box from the stored list through ServerChoices, selects the current address, and fixes the
 * dialog's size after the form set-up has scaled it. Showing the dialog starts one discovery
 * search, and its first valid answer goes to the top of the box with its port. The Ok button is
 * enabled only while an address is chosen. Confirming by button stores the box's entries, Enter
 * confirms without storing, and the halt button and closing give their own result codes.
 */
#include "uikit/serverdialog/serverdlg.h"

#include "dataclient/discovery/uudpclient.h"
#include "foundation/ini/usermode.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/look/lookclass.h"
#include "uikit/screens/formplacement.h"
#include "uikit/serverdialog/serverentrydelegate.h"
#include "uikit/serverdialog/serverlist.h"
#include "uikit/widgets/htmllabel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qn {

namespace {

THtmlLabel* MakeLabel(const QString& text, QWidget* parent)
{
    auto* label = new THtmlLabel(parent);
    label->SetHTMLText(text);
    // The height follows the text at the label's width and in its font, also once the
    // form's set-up has scaled the font.
    label->SetAutoSizing(true);
    label->SetAutoSizeType(TAutoSizeType::asVertical);
    return label;
}

} // namespace

// The style draws the closed box's frame and arrow with the text removed. The entry is then drawn
// over the edit field as the same markup the list rows use, so a discovered port shows in red here
// too.
void TServerCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no entry chosen, nothing is drawn over the frame.
    if (currentIndex() < 0)
        return;
    const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QString markup = ServerEntryMarkup(currentText(), currentData(TServerEntryDelegate::kPortRole).toString());
    // The field is shifted 2 pixels left, and it is drawn in the selected colour while the box has
    // focus.
    PaintServerEntry(painter, text.translated(-2, 0), markup, hasFocus());
}

TServerDlg::TServerDlg(const QString& current, quint16 discoveryPort, bool restartWording, QWidget* parent)
    : QDialog(parent)
    , m_current(current)
    , m_port(discoveryPort)
{
    setWindowTitle(QStringLiteral("Server"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // This is only the starting size: the final height is fixed at the end of the constructor,
    // after the set-up has scaled the fonts.
    resize(505, 177);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* serverPage = new QWidget;
    serverPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* helpPage = new QWidget;
    helpPage->setObjectName(QStringLiteral("TabSheet2"));
    pages->addTab(serverPage, QStringLiteral("Server"));
    pages->addTab(helpPage, QStringLiteral("Hilfe"));

    auto* serverLayout = new QVBoxLayout(serverPage);
    serverLayout->setContentsMargins(6, 4, 6, 4);
    serverLayout->addWidget(MakeLabel(QStringLiteral("Wählen Sie hier den <B>Namen</B> oder die <B>IP-Adresse</B> Ihres "
                                                     "Servers.<br>Eine Liste der verfügbaren Server finden Sie durch "
                                                     "Aufklappen der Liste."), serverPage));
    auto* group = new QGroupBox(QStringLiteral("Auswahl Computername oder IP-Adresse"), serverPage);
    group->setObjectName(QStringLiteral("FlatGroupBox1"));
    SetLookClass(group, "TFlatGroupBox");
    auto* groupLayout = new QHBoxLayout(group);
    m_box = new TServerCombo(group);
    m_box->setObjectName(QStringLiteral("DIP"));
    m_box->setPlaceholderText(QStringLiteral("Adresse des Servers"));
    m_box->setItemDelegate(new TServerEntryDelegate(m_box));
    // setView replaces the list, so the delegate is set again on the new view.
    m_box->setView(new QListView(m_box));
    m_box->view()->setItemDelegate(new TServerEntryDelegate(m_box));
    m_box->setMinimumHeight(24);
    m_box->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu's action removes the entry that is current in the box, which need not be the one
    // under the mouse.
    connect(m_box, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Eintrag entfernen"), this, &TServerDlg::RemoveSelectedEntry);
        menu.exec(m_box->mapToGlobal(at));
    });
    // Ok follows the selection, which changes when entries are added, removed or chosen.
    connect(m_box, &QComboBox::currentIndexChanged, this, &TServerDlg::UpdateOk);
    groupLayout->addWidget(m_box, 1);
    auto* custom = new QPushButton(QStringLiteral("Mein Server ist nicht\nin der Liste"), group);
    custom->setObjectName(QStringLiteral("FCUSTOM"));
    // No button is a default one: Enter goes to keyPressEvent, which confirms without storing the
    // list.
    custom->setAutoDefault(false);
    connect(custom, &QPushButton::clicked, this, &TServerDlg::AskCustomEntry);
    groupLayout->addWidget(custom);
    serverLayout->addWidget(group);

    auto* helpLayout = new QVBoxLayout(helpPage);
    helpLayout->addWidget(MakeLabel(
        QStringLiteral("<b>Kein Netzwerk:</B> Sie müssen <B>hier nichts machen</B>, der Server heisst immer "
                       "<B>localhost</B>.<br><B>LAN:</B> Ihr Server sollte sich in der Liste befinden, und automatisch "
                       "markiert sein.<br><B>WAN:</B> In diesem Fall müssen Sie den Servernamen manuell eintragen.<br><br>"
                       "<FONT color=\"#808080\">Einen Servernamen können Sie manuell mit der rechten Maustaste wieder "
                       "entfernen.</FONT>"), helpPage));
    helpLayout->addStretch();

    auto* note = MakeLabel(restartWording ? QStringLiteral("<FONT color=\"#FF0000\">Das Programm muss neu gestartet werden!</FONT>")
                                          : QStringLiteral("<FONT color=\"#FF0000\">Eine Änderung bewirkt den<br>Neustart des Programms.</FONT>"),
                           this);
    note->setMinimumWidth(180);
    auto* halt = new QPushButton(QStringLiteral("Programm beenden"), this);
    halt->setObjectName(QStringLiteral("FHALT"));
    halt->setAutoDefault(false);
    // Ends with code 3 without storing anything.
    connect(halt, &QPushButton::clicked, this, [this] { done(EndProgram); });
    m_ok = new QPushButton(restartWording ? QStringLiteral("Neu&start") : QStringLiteral("Be&stätigen"), this);
    m_ok->setObjectName(QStringLiteral("FOK"));
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TServerDlg::Confirm);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(halt);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    // Stored entries are split and checked, then placed behind "localhost", with the current
    // address on top when it is absent. For example, stored "srv1<>localhost<>" with current "neu"
    // gives neu, localhost, srv1.
    const QStringList stored = SplitStoredServers(ReadUserModeString(kServerListKey.toString(), {}, {}, true));
    m_box->addItems(ServerChoices(stored, m_current));
    // addItems has made row 0 current; SelectCurrent moves the selection to the current address
    // when one is given.
    SelectCurrent();
    UpdateOk();
    // Centred on the screen unless the caller places it.
    SetScreenCentred(this, true);
    // The set-up hook may scale the fonts and apply the look, so it must run before the size is
    // fixed below.
    CallFormSetupHook(this, 1);
    // The texts wrap at the dialog's width, in the fonts that the scale and the look gave
    // them: the dialog grows to hold them. A dialog border: the user does not size it.
    layout->activate();
    // The width is kept, and the height only grows to what the layout needs at that width.
    setFixedSize(width(), qMax(height(), layout->totalHeightForWidth(width())));
}

TServerDlg::~TServerDlg()
{
    // m_searching is set only by showEvent and never cleared, so a dialog that was shown cancels
    // its search here. The search's callback holds this dialog.
    if (m_searching)
        CancelServerSearch();
}

QString TServerDlg::Address() const
{
    // The current entry's text, or empty when the box has no current entry.
    return m_box->currentText();
}

void TServerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Port 0 turns discovery off, and m_searching keeps a second show from starting another
    // search.
    if (m_port == 0 || m_searching)
        return;
    m_searching = true;
    // Every answer comes through this callback; TakeDiscoveryAnswer uses only the first valid one.
    FindServerByUDP(m_port, m_discoveryTarget, [this](const QString& port, const QString& name, const QString& address) {
        TakeDiscoveryAnswer(port, name, address);
    });
}

void TServerDlg::TakeDiscoveryAnswer(const QString& port, const QString& name, const QString& address)
{
    // An answer whose name or address fails IsServerEntryText is ignored and does not use up the
    // single answer that is taken.
    if (m_discovered || !IsServerEntryText(name) || !IsServerEntryText(address))
        return;
    m_discovered = true;
    // If neither is listed, the address is inserted first and the name above it, so the name is
    // row 0 and the address row 1, both with the port. Otherwise no row is added and the listed
    // ones only get the port. findText here matches exactly and is case-sensitive.
    if (m_box->findText(name) < 0 && m_box->findText(address) < 0) {
        InsertTop(address, port);
        InsertTop(name, port);
    } else {
        for (const QString& entry : {name, address})
            if (const int row = m_box->findText(entry); row >= 0)
                m_box->setItemData(row, port, TServerEntryDelegate::kPortRole);
    }
    // Insertions shift the rows, so the current address is selected again; the discovered server
    // is not chosen for the user.
    SelectCurrent();
}

void TServerDlg::InsertTop(const QString& entry, const QString& port)
{
    m_box->insertItem(0, entry);
    // A row without a port draws as a plain entry.
    if (!port.isEmpty())
        m_box->setItemData(0, port, TServerEntryDelegate::kPortRole);
}

void TServerDlg::SelectCurrent()
{
    if (m_current.isEmpty())
        return;
    int row = m_box->findText(m_current);
    if (row < 0) {
        // A current address missing from the box is added at the top and selected.
        InsertTop(m_current);
        row = 0;
    }
    m_box->setCurrentIndex(row);
}

bool TServerDlg::AddCustomEntry(const QString& text)
{
    const QString entry = text.trimmed();
    // Text is refused when it fails IsServerEntryText after trimming, or when it is already listed
    // in any case: "SRV1" is refused while "srv1" is listed.
    if (!IsServerEntryText(entry) || m_box->findText(entry, Qt::MatchFixedString) >= 0)
        return false;
    InsertTop(entry);
    m_box->setCurrentIndex(0);
    return true;
}

void TServerDlg::AskCustomEntry()
{
    TInputBoxSpec request;
    request.prompt = QStringLiteral("Geben Sie den <b>Servernamen</b> oder die <b>IP-Adresse</b> Ihres Servers ein:");
    // The input box answers through the callback; a cancelled answer leaves the box unchanged.
    OpenInputBox(request, [this](bool accepted, const QString& answer) {
        if (accepted)
            AddCustomEntry(answer);
    }, this);
}

void TServerDlg::RemoveSelectedEntry()
{
    if (m_box->currentIndex() >= 0)
        m_box->removeItem(m_box->currentIndex());
    // Called directly as well, since the selection left after the removal decides Ok's state.
    UpdateOk();
}

void TServerDlg::UpdateOk()
{
    m_ok->setEnabled(!Address().isEmpty());
}

void TServerDlg::Confirm()
{
    if (Address().isEmpty())
        return;
    // Collects the box's rows in order, dropping exact duplicates; JoinStoredServers then drops
    // any invalid entry. The list is written only here.
    QStringList entries;
    for (int row = 0; row < m_box->count(); ++row)
        if (!entries.contains(m_box->itemText(row)))
            entries.append(m_box->itemText(row));
    WriteUserModeString(kServerListKey.toString(), JoinStoredServers(entries));
    done(Confirmed);
}

void TServerDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!Address().isEmpty())
            done(Confirmed); // Enter takes the choice without storing the list
        // Enter with no address is swallowed, so it does nothing at all.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TServerDlg::reject()
{
    // Escape and the window's close button end with code 2 rather than QDialog's 0.
    done(Closed);
}

int AskServerAddress(QString& address, quint16 port, const QRect& below, bool restartWording)
{
    TServerDlg dialog(address, port, restartWording);
    if (!below.isEmpty()) {
        // Placement by the rectangle replaces the centring.
        SetScreenCentred(&dialog, false);
        // Rectangle at x 600, width 200: right() is 799, so x = 799 - 505 + 1 = 295 and the dialog
        // spans 295 to 799. With bottom() 69, y is 72, leaving rows 70 and 71 free.
        dialog.move(below.right() - dialog.width() + 1, below.bottom() + 1 + 2);
    }
    const int result = dialog.exec();
    // Only a confirmation writes back the address; the other results leave it unchanged.
    if (result == TServerDlg::Confirmed)
        address = dialog.Address();
    return result;
}

} // namespace qn

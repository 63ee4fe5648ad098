/*
 * A dialog that edits a copy of one account record. The constructor builds the two tab pages and
 * the buttons, then Fill loads the copy into the widgets once. The sound buttons change only the
 * in-memory sound and the remembered file names. The template editor writes into the copy as soon
 * as it is accepted. Device, prefix and Signal are written only by accept. That method first
 * stores the sound under the media folder's "setup/" folder and stays open if this fails; only
 * then does it delete a removed sound file and write the fields.
 */
#include "tools/linesetup/accountsubsetup.h"

#include "foundation/files/folders.h"
#include "foundation/text/minihtmlescape.h"
#include "foundation/files/stringlist.h"
#include "linehub/server.h"
#include "tools/linesetup/namedbutton.h"
#include "tools/linesetup/opensavedialog.h"
#include "tools/linesetup/screencentre.h"
#include "tools/linesetup/textedit.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/forms/formsetup.h"
#include "uikit/sound/soundoutput.h"
#include "uikit/widgets/htmllabel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace qn {

namespace {

// A stored name that is only a file name: nothing that could lead out of the folder.
bool IsPlainFileName(const QString& name)
{
    // This guards the delete in accept. "klingel.wav" passes, while "", "../x.wav", "a\b" and ".."
    // are refused.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

// Parent must be non-null, since its style supplies the standard icon.
QToolButton* SoundButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The sound output may be null, as in the tests; every place that plays a sound checks it first.
TAccountSubSetup::TAccountSubSetup(const TACC& account, const QStringList& devices, QString mediaFolder,
                                   std::shared_ptr<ISoundOutput> sound, QWidget* parent)
    : QDialog(parent)
    , m_account(account)
    , m_mediaFolder(std::move(mediaFolder))
    , m_output(std::move(sound))
{
    setObjectName(QStringLiteral("AccountSubSetup"));
    setWindowTitle(QStringLiteral("Accounts"));

    auto* header = new THtmlLabel(this);
    header->setObjectName(QStringLiteral("HTMLabel1"));
    header->SetAutoSizing(true);
    header->SetHTMLText(QStringLiteral(
        "<B>Postfach:</B><br>Es hängt vom verwendeten Gerät ab, ob alle Eigenschaften unterstützt werden."));

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* fetch = new QWidget;
    auto* fetchForm = new QFormLayout(fetch);
    m_device = new QComboBox(fetch);
    m_device->setObjectName(QStringLiteral("DC_ACCEMAIL"));
    m_device->addItems(devices);
    // Nothing is selected until Fill picks the stored device.
    m_device->setCurrentIndex(-1);
    // The "25" is overwritten by Fill with the stored prefix, even an empty one.
    m_prefix = new QLineEdit(QStringLiteral("25"), fetch);
    m_prefix->setObjectName(QStringLiteral("DC_ACCPOPPORT"));
    fetchForm->addRow(QStringLiteral("Gerät:"), m_device);
    fetchForm->addRow(QStringLiteral("Suffix:"), m_prefix);
    pages->addTab(fetch, QStringLiteral("Nachrichten abholen"));

    auto* look = new QWidget;
    auto* lookLayout = new QVBoxLayout(look);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(new QLabel(QStringLiteral("Klang abspielen:"), look));
    m_chooseSound = SoundButton(look, "FlatSpeedButton1", QStyle::SP_MediaPlay, QStringLiteral("Klang wählen und abspielen"));
    m_removeSound = SoundButton(look, "FlatSpeedButton2", QStyle::SP_TrashIcon, QStringLiteral("Klang entfernen"));
    soundRow->addWidget(m_chooseSound);
    soundRow->addWidget(m_removeSound);
    soundRow->addStretch();
    auto* templateButton = new QPushButton(QStringLiteral("Vorlage Benachrichtigung"), look);
    templateButton->setObjectName(QStringLiteral("FTemplate_not"));
    m_signal = new QCheckBox(QStringLiteral("Neue Nachrichten signalisieren"), look);
    m_signal->setObjectName(QStringLiteral("SC_ShowNotifier"));
    lookLayout->addLayout(soundRow);
    lookLayout->addWidget(templateButton, 0, Qt::AlignLeft);
    lookLayout->addWidget(m_signal);
    lookLayout->addStretch();
    pages->addTab(look, QStringLiteral("Darstellung"));

    auto* ok = NamedButton(this, "FOK", QStringLiteral("&Weiter"));
    ok->setDefault(true);
    auto* cancel = NamedButton(this, "FlatButton1", QStringLiteral("Abbruch"), "TFlatButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized. The 400
    // minimum width of the tabs is the lower bound of that hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pages->setMinimumWidth(400);

    // OK goes to this class's accept, which can keep the dialog open. Cancel goes straight to
    // QDialog::reject and writes nothing more into the copy.
    connect(ok, &QPushButton::clicked, this, &TAccountSubSetup::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chooseSound, &QToolButton::clicked, this, &TAccountSubSetup::ChooseSound);
    connect(m_removeSound, &QToolButton::clicked, this, &TAccountSubSetup::RemoveSound);
    connect(templateButton, &QPushButton::clicked, this, &TAccountSubSetup::EditTemplate);
    ApplyFormSetup(this, 1);
    Fill();
}

// Only show events sent by the program itself centre the dialog. Spontaneous ones from the window
// system leave a dialog the user moved where it is.
void TAccountSubSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TAccountSubSetup::Fill()
{
    // Fill runs once; a second run would append an unlisted device a second time.
    if (m_filled)
        return;
    m_filled = true;
    // A stored device that the line no longer lists stays choosable, so an untouched OK keeps it.
    const QString device = m_account.AccountName();
    // MatchFixedString compares case-insensitively, so a stored "isdn" selects the listed "ISDN",
    // and OK then stores "ISDN". A blank stored name stays at index -1, so currentText and the
    // stored name become empty.
    int index = m_device->findText(device, Qt::MatchFixedString);
    if (index < 0 && !device.trimmed().isEmpty()) {
        m_device->addItem(device);
        index = m_device->count() - 1;
    }
    m_device->setCurrentIndex(index);
    m_prefix->setText(m_account.OutsideLinePrefix());
    m_signal->setChecked(m_account.Signal());
    const QString soundFile = m_account.SoundFile();
    // The sound is loaded only from an existing file that reads. Otherwise m_sound and m_soundName
    // stay empty, and OK clears the account's sound field.
    if (!soundFile.isEmpty() && QFileInfo(soundFile).isFile() && m_sound.LoadFromFile(soundFile))
        m_soundName = QFileInfo(soundFile).fileName();
}

QString TAccountSubSetup::SetupFolder() const
{
    // Adds a separator after the media folder and after "setup". With the test's "…/media/" this
    // gives "…/media/setup/".
    return AddTrailingSeparator(AddTrailingSeparator(m_mediaFolder) + QStringLiteral("setup"));
}

void TAccountSubSetup::ChooseSound()
{
    // The current sound plays before the file dialog opens. The callback may run after this dialog
    // is gone; then the QPointer is null and the chosen file is ignored.
    if (m_output)
        m_sound.Play(*m_output);
    TFileDialogRequest request;
    request.name = QStringLiteral("TAccountSetup.Media");
    request.filter = QStringLiteral("WAV Dateien|*.WAV");
    request.defaultExt = QStringLiteral("*.WAV");
    OpenSaveFileDialog(request, this, [self = QPointer(this)](const QStringList& files) {
        if (self && !files.isEmpty() && !self->TakeSoundFile(files.first()))
            OpenMessageBox(QStringLiteral("Die Datei <b>%1</b> kann nicht gelesen werden.")
                               .arg(EscapeMiniHtml(files.first())),
                           {}, {}, {}, self);
    });
}

bool TAccountSubSetup::TakeSoundFile(const QString& fileName)
{
    // The file is read into a local object first, so a failed read leaves m_sound and m_soundName
    // unchanged.
    TWaveData loaded;
    if (!loaded.LoadFromFile(fileName))
        return false;
    m_sound.Assign(loaded);
    m_soundName = QFileInfo(fileName).fileName();
    if (m_output)
        m_sound.Play(*m_output);
    return true;
}

void TAccountSubSetup::RemoveSound()
{
    // A blank name is not remembered, so removing twice keeps the first name. The file itself is
    // deleted only in accept, so a cancel keeps it.
    if (!m_soundName.isEmpty())
        m_removedName = m_soundName;
    m_sound.Clear();
    m_soundName.clear();
}

void TAccountSubSetup::EditTemplate()
{
    // The editor is a child of this dialog and deletes itself on close. open() does not block, so
    // the accepted handler writes the template later; a blank text becomes the server's default
    // small template.
    auto* editor = new TTextEdit(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    TStringList lines;
    lines.SetText(m_account.SmallTemplate());
    editor->SetLines(lines.List());
    connect(editor, &QDialog::accepted, this, [this, editor] {
        QString text = editor->Memo()->toPlainText();
        if (text.trimmed().isEmpty())
            text = TServer::NotifierSmallTemplate();
        m_account.SetText(accountcol::kSmallTemplate, text);
    });
    editor->open();
}

bool TAccountSubSetup::StoreSound()
{
    // The field is cleared first, so an empty sound stores an empty path. On failure it stays
    // cleared in the copy, but accept returns before closing.
    m_account.SetText(accountcol::kSoundFile, {});
    if (m_sound.IsEmpty())
        return true;
    const QString folder = SetupFolder();
    if (!ForceFolder(folder)) {
        OpenMessageBox(QStringLiteral("Der Ordner <b>%1</b> für den Klang kann nicht angelegt werden.")
                           .arg(EscapeMiniHtml(folder)),
                       {}, {}, {}, this);
        return false;
    }
    // The target is e.g. "…/setup/klingel.wav". QSaveFile replaces the target only at a successful
    // commit; a failed open, a short write or a failed commit leads to the message and false.
    const QString target = folder + m_soundName;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_sound.Data()) != m_sound.Data().size() || !file.commit()) {
        OpenMessageBox(QStringLiteral("Der Klang kann nicht in <b>%1</b> gespeichert werden.").arg(EscapeMiniHtml(target)),
                       {}, {}, {}, this);
        return false;
    }
    m_account.SetText(accountcol::kSoundFile, target);
    return true;
}

void TAccountSubSetup::accept()
{
    // The dialog stays open and no field is written when the sound cannot be stored.
    if (!StoreSound())
        return;
    // A sound removed and then taken again under the same name was just rewritten by StoreSound,
    // so it is not deleted.
    if (IsPlainFileName(m_removedName) && m_removedName != m_soundName)
        QFile::remove(SetupFolder() + m_removedName);
    // Texts are stored trimmed, e.g. " 0 " becomes "0".
    m_account.SetText(accountcol::kAccountName, m_device->currentText().trimmed());
    m_account.SetText(accountcol::kOutsideLinePrefix, m_prefix->text().trimmed());
    m_account.SetFlag(accountcol::kSignal, m_signal->isChecked());
    QDialog::accept();
}

} // namespace qn

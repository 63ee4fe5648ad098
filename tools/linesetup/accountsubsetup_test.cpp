/*
 * Tests of the account dialog that call its slots directly. They use a temporary media folder and
 * no sound output, and only the last test shows the dialog. They check what OK writes into the
 * copy, that a cancel leaves the original account alone, where the sound file is stored and
 * deleted, and that a failed store keeps the dialog open.
 */
#include "tools/linesetup/accountsubsetup.h"

#include "linehub/server.h"
#include "tests/support/tempenv.h"
#include "tools/linesetup/textedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Signal is on and the template is set, so the tests can see that both survive an untouched OK or
// a cancel.
TACC Account(const QString& device, const QString& prefix)
{
    TACC account;
    account.SetText(accountcol::kAccountName, device);
    account.SetText(accountcol::kOutsideLinePrefix, prefix);
    account.SetText(accountcol::kSmallTemplate, u"<b>[NAME]</b>"_qs);
    account.SetFlag(accountcol::kSignal, true);
    return account;
}

struct AccountDialog : ::testing::Test {
    test::TempEnv env;
    QString media = env.path(u"media/"_qs);
    const QStringList devices {u"TAPI 1"_qs, u"ISDN"_qs};

    QString WriteSound(const QString& name, const QByteArray& bytes)
    {
        QFile file(env.path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

TEST_F(AccountDialog, OkTakesTheDeviceAndTrimmedPrefixAndKeepsAnUnlistedDevice)
{
    // "isdn" matches the listed "ISDN" case-insensitively, and " 0 " is trimmed to "0". "Alte
    // Leitung" is unlisted, so it is added and kept. Empty input stays empty.
    const struct {
        QString stored;
        QString prefix;
        QString device; // after an untouched OK
        QString storedPrefix;
    } cases[] = {
        {u"isdn"_qs, u" 0 "_qs, u"ISDN"_qs, u"0"_qs},
        {u"Alte Leitung"_qs, u"25"_qs, u"Alte Leitung"_qs, u"25"_qs},
        {QString(), QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The dialog is never shown here; accept runs straight from the test.
        TAccountSubSetup dialog(Account(c.stored, c.prefix), devices, media, nullptr);
        dialog.accept();
        EXPECT_EQ(dialog.Account().AccountName(), c.device);
        EXPECT_EQ(dialog.Account().OutsideLinePrefix(), c.storedPrefix);
        EXPECT_TRUE(dialog.Account().Signal());
    }
}

TEST_F(AccountDialog, CancelLeavesTheAccountAlsoAfterAnEditedTemplate)
{
    const TACC account = Account(u"ISDN"_qs, u"0"_qs);
    TAccountSubSetup dialog(account, devices, media, nullptr);
    dialog.findChild<QCheckBox*>(u"SC_ShowNotifier"_qs)->setChecked(false);
    dialog.findChild<QPushButton*>(u"FTemplate_not"_qs)->click();
    auto* editor = dialog.findChild<TTextEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Memo()->toPlainText(), u"<b>[NAME]</b>"_qs);
    // Clearing and accepting the editor makes the copy's template the default at once, before OK
    // or cancel.
    editor->Memo()->clear();
    editor->accept();
    // An emptied template is the small default one.
    EXPECT_EQ(dialog.Account().SmallTemplate(), TServer::NotifierSmallTemplate());
    dialog.reject();
    // The dialog worked on a copy, so the original still equals a fresh record.
    EXPECT_EQ(account, Account(u"ISDN"_qs, u"0"_qs));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(AccountDialog, SoundIsStoredInAFolderMadeAtOkAndRemovedOnlyAtOk)
{
    const QString wav = WriteSound(u"klingel.wav"_qs, "RIFF....WAVEfmt ");
    TAccountSubSetup dialog(Account(u"ISDN"_qs, {}), devices, media, nullptr);
    ASSERT_TRUE(dialog.TakeSoundFile(wav));
    // The failed take leaves the name from the first take in place.
    EXPECT_FALSE(dialog.TakeSoundFile(env.path(u"fehlt.wav"_qs)));
    EXPECT_EQ(dialog.SoundName(), u"klingel.wav"_qs);
    dialog.accept();
    const QString stored = media + u"setup/klingel.wav"_qs;
    EXPECT_EQ(dialog.Account().SoundFile(), stored);
    ASSERT_TRUE(QFile::exists(stored));

    // A second dialog finds the sound; removing it deletes the file only at OK.
    TAccountSubSetup again(dialog.Account(), devices, media, nullptr);
    // The constructor's Fill finds the stored file again through the account's sound path.
    EXPECT_EQ(again.SoundName(), u"klingel.wav"_qs);
    again.RemoveSound();
    // RemoveSound only remembers the name; the file is still there until accept.
    EXPECT_TRUE(QFile::exists(stored));
    again.accept();
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_EQ(again.Account().SoundFile(), QString());
}

TEST_F(AccountDialog, ASoundFolderThatCannotBeMadeKeepsTheDialogOpen)
{
    const QString wav = WriteSound(u"klingel.wav"_qs, "RIFF....WAVEfmt ");
    // A file where the media folder should be.
    const QString blocked = WriteSound(u"blocked"_qs, "x");
    // The media folder path is a file, so no "setup" folder can be made under it.
    TAccountSubSetup dialog(Account(u"ISDN"_qs, {}), devices, blocked, nullptr);
    ASSERT_TRUE(dialog.TakeSoundFile(wav));
    // The dialog is shown so that isVisible can tell whether accept closed it.
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

} // namespace

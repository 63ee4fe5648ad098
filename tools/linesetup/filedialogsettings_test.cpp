/*
 * Checks the settings helpers directly, then drives the dialog that OpenSaveFileDialog opens over
 * a folder of three empty files. The fixture's TempEnv gives each test its own settings and files.
 * The folder path ends in a slash, so chosen paths and the stored start folder compare as plain
 * strings. The file system model fills its rows in the background, so each test waits for the
 * expected row count before looking at rows, columns or the sidebar.
 */
#include "tools/linesetup/filedialogsettings.h"

#include "foundation/ini/usermode.h"
#include "tests/support/tempenv.h"
#include "tools/linesetup/opensavedialog.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(FileDialogSettings, StoredValuesAreReadWithinTheirLimits)
{
    test::TempEnv env;
    const QString name = u"TAccountSetup.Media"_qs;
    const QString wav = u"WAV Dateien|*.WAV"_qs;
    const QString two = u"WAV Dateien|*.WAV|Alle|*.*"_qs;
    // An empty dialog name is stored under "Default".
    EXPECT_EQ(FileDialogKey({}, u".FI"_qs), u"OSOpenSaveFile.Default.FI"_qs);
    // Nothing stored yet: size 0x0 and filter index 1.
    EXPECT_EQ(ReadFileDialogSize(name), QSize(0, 0));
    EXPECT_EQ(ReadFilterIndex(name, wav), 1);

    // Each case writes raw values under the dialog's keys and expects the limited read. 5000 wide
    // becomes 1000 and a height of -2 becomes 0. Index 5 with one pair and index 0 with two pairs
    // both fall back to 1, while index 2 with two pairs is kept.
    const struct {
        int width, height, filterIndex;
        QString filter;
        QSize size;
        int index;
    } cases[] = {
        {5000, 300, 5, wav, {1000, 300}, 1},
        {640, -2, 2, two, {640, 0}, 2},
        {0, 480, 0, two, {0, 480}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        WriteUserModeInteger(u"OSOpenSaveFile.TAccountSetup.Media.SWidth"_qs, c.width);
        WriteUserModeInteger(u"OSOpenSaveFile.TAccountSetup.Media.SHeigth"_qs, c.height);
        WriteUserModeInteger(u"OSOpenSaveFile.TAccountSetup.Media.FI"_qs, c.filterIndex);
        EXPECT_EQ(ReadFileDialogSize(name), c.size);
        EXPECT_EQ(ReadFilterIndex(name, c.filter), c.index);
        // Without a name the stored index is never looked at.
        EXPECT_EQ(ReadFilterIndex({}, c.filter), 1);
    }
    EXPECT_EQ(ReadStartFolder({}, u"/home"_qs), u"/home"_qs);
    // A key with nothing stored under it gives the default.
    EXPECT_EQ(ReadStartFolder(u"Klang.Ordner"_qs, u"/home"_qs), u"/home"_qs);
    StoreStartFolder(u"Klang.Ordner"_qs, u"/srv/klang/"_qs);
    // The folder is stored under "OSOpenSaveFile." followed by the folder key, exactly as given.
    EXPECT_EQ(ReadUserModeString(u"OSOpenSaveFile.Klang.Ordner"_qs, {}), u"/srv/klang/"_qs);
    EXPECT_EQ(NameFiltersOf(u"Bilder|*.png;*.JPG|Alle|*.*"_qs),
              (QStringList {u"Bilder (*.png *.JPG)"_qs, u"Alle (*.*)"_qs}));
}

struct FileDialog : ::testing::Test {
    test::TempEnv env;
    QString folder = env.path(u"klang/"_qs);
    // Its name "Test" and folder key "Test.Folder" are what the later assertions read back from
    // the settings.
    TFileDialogRequest request {u"Test"_qs, u"Test.Folder"_qs, u"WAV Dateien|*.WAV|Text|*.txt"_qs, {}, folder,
                                u"*.WAV"_qs, false, false};

    FileDialog()
    {
        QDir().mkpath(folder);
        // Two files differ only in the case of the .WAV suffix, and the third is a text file.
        for (const char* name : {"a.wav", "B.WAV", "c.txt"}) {
            QFile file(folder + QLatin1String(name));
            // Opening for writing creates the file empty.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
};

TEST_F(FileDialog, PatternsMatchRegardlessOfCaseAndAChoiceIsRemembered)
{
    // Seeded with "-" so that a callback with an empty list can be told apart from no callback at
    // all.
    QStringList chosen {u"-"_qs};
    QPointer<TDDFileDialog> dialog = OpenSaveFileDialog(request, nullptr, [&](const QStringList& files) { chosen = files; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->viewMode(), QFileDialog::Detail);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(QDir(folder).absolutePath());
    // Under the WAV pair both a.wav and B.WAV must show, and c.txt must not, whatever the case of
    // the suffix.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 5000)) << model->rowCount(root);
    QStringList listed;
    for (int row = 0; row < model->rowCount(root); ++row)
        listed.append(model->index(row, 0, root).data().toString());
    listed.sort();
    // The sort is case-sensitive, so "B.WAV" comes before "a.wav".
    EXPECT_EQ(listed, (QStringList {u"B.WAV"_qs, u"a.wav"_qs}));

    dialog->resize(700, 500);
    const QSize framed = dialog->frameGeometry().size(); // the size it comes back in
    // Selecting the second pair, so the stored index must read back as 2.
    dialog->selectNameFilter(u"Text (*.txt)"_qs);
    dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs)->setText(u"c.txt"_qs);
    // Accepting is expected to pass the chosen path to the callback and to store the filter index,
    // the folder and the frame size.
    QMetaObject::invokeMethod(dialog.data(), "accept");
    EXPECT_EQ(chosen, QStringList {folder + u"c.txt"_qs});
    EXPECT_EQ(ReadFilterIndex(u"Test"_qs, request.filter), 2);
    EXPECT_EQ(ReadStartFolder(u"Test.Folder"_qs, {}), folder);
    EXPECT_EQ(ReadFileDialogSize(u"Test"_qs), framed);
}

TEST_F(FileDialog, TheListShowsGermanTimesAndItsColumnsWhole)
{
    // The subfolder adds a fourth row, and it has a type text and a long name that compete with
    // the other columns for width.
    QDir().mkpath(folder + u"Unterordner mit langem Namen"_qs);
    QFile wav(folder + u"a.wav"_qs);
    ASSERT_TRUE(wav.open(QIODevice::ReadWrite));
    // A fixed modification time, so the date cell can be compared with one exact German text.
    ASSERT_TRUE(wav.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)), QFileDevice::FileModificationTime));
    wav.close();
    // "Alle|*.*" lists the three files and the subfolder, hence four rows.
    request.filter = u"Alle|*.*"_qs;
    QPointer<TDDFileDialog> dialog = OpenSaveFileDialog(request, nullptr, {});
    ASSERT_TRUE(dialog);
    auto* list = dialog->findChild<QTreeView*>(u"treeView"_qs);
    ASSERT_NE(list, nullptr);
    const auto rows = [list] { return list->model()->rowCount(list->rootIndex()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 4; }, 5000)) << rows();
    QStringList dates;
    for (int row = 0; row < rows(); ++row) {
        const QModelIndex name = list->model()->index(row, 0, list->rootIndex());
        if (name.data().toString() == u"a.wav")
            dates.append(name.siblingAtColumn(3).data().toString());
    }
    EXPECT_EQ(dates, QStringList {u"15.12.2026 10:30"_qs});
    // Size, type ("Verzeichnis") and date are shown whole, with the cell's margins.
    const auto widest = [&](int column) {
        int width = 0;
        for (int row = 0; row < rows(); ++row) {
            const QString text = list->model()->index(row, column, list->rootIndex()).data().toString();
            width = std::max(width, list->fontMetrics().horizontalAdvance(text) + 6);
        }
        return width;
    };
    for (int column = 1; column <= 3; ++column) {
        // Waited for, because the columns are only widened when the model reports the folder as
        // read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->columnWidth(column) >= widest(column); }, 5000))
            << column << ": " << list->columnWidth(column) << " < " << widest(column);
    }
    dialog->reject();
}

// The places at the left ("Computer", the home folder) show their names whole, also in a
// dialog that comes back in a small size a user gave it.
TEST_F(FileDialog, TheSidebarShowsItsEntriesWhole)
{
    // Once with nothing stored, so the dialog keeps its own size, and once with a small stored
    // size.
    for (const QSize stored : {QSize(0, 0), QSize(420, 300)}) {
        SCOPED_TRACE(stored.width());
        StoreFileDialogSize(request.name, stored);
        QPointer<TDDFileDialog> dialog = OpenSaveFileDialog(request, nullptr, {});
        ASSERT_TRUE(dialog);
        auto* sidebar = dialog->findChild<QListView*>(u"sidebar"_qs);
        ASSERT_NE(sidebar, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Lets pending layout and resize events run before the widths are compared.
        QCoreApplication::processEvents();
        ASSERT_GT(sidebar->model()->rowCount(), 0);
        QStringList cut;
        for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
            const QModelIndex entry = sidebar->model()->index(row, 0);
            // An entry counts as cut when its size hint is wider than the list's visible area.
            if (sidebar->sizeHintForIndex(entry).width() > sidebar->viewport()->width())
                cut.append(entry.data().toString());
        }
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u", "_qs).toStdString() << " in " << sidebar->viewport()->width();
        dialog->reject();
    }
}

TEST_F(FileDialog, CancellingStoresNoFolderNorFilter)
{
    QStringList chosen {u"-"_qs};
    QPointer<TDDFileDialog> dialog = OpenSaveFileDialog(request, nullptr, [&](const QStringList& files) { chosen = files; });
    ASSERT_TRUE(dialog);
    dialog->selectNameFilter(u"Text (*.txt)"_qs);
    dialog->reject();
    // On cancel the callback still runs, with an empty list, replacing the "-" seed.
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(ReadFilterIndex(u"Test"_qs, request.filter), 1);
    // The "-" default comes back, because no folder was stored.
    EXPECT_EQ(ReadStartFolder(u"Test.Folder"_qs, u"-"_qs), u"-"_qs);
}

} // namespace

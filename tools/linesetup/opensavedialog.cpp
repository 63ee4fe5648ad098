/*
 * Wraps Qt's non-native file dialog so each named dialog remembers its size, and adds a picture
 * variant with a preview panel. The size is read on the first show and stored in done.
 * OpenSaveFileDialog restores the start folder, filters, initial file and filter index, then opens
 * the dialog window-modal. When the dialog finishes, it stores the folder and filter index before
 * handing the chosen files to the callback.
 */
#include "tools/linesetup/opensavedialog.h"

#include "foundation/files/folders.h"
#include "tools/linesetup/filedialogsettings.h"
#include "tools/linesetup/filelistcolumns.h"
#include "tools/linesetup/filesidebar.h"
#include "tools/linesetup/picturepreview.h"
#include "uikit/screens/formplacement.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>

namespace qn {

TDDFileDialog::TDDFileDialog(const QString& name, QWidget* parent)
    : QFileDialog(parent)
    , m_name(name)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setViewMode(QFileDialog::Detail);
    ShowReadableFileColumns(this);
}

void TDDFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    // Only the first show places the window, so later shows keep the size the user gave it. A
    // stored size with a side of zero or less is ignored and Qt's size stays.
    if (m_sized)
        return;
    m_sized = true;
    const QSize size = ReadFileDialogSize(m_name);
    if (size.width() > 0 && size.height() > 0)
        KeepWindowRectOnMonitor(this, QRect(ScreenRectOf(this).topLeft(), size));
    WidenSidebarToItsEntries(this);
}

void TDDFileDialog::done(int result)
{
    // The window's size with its frame, as it is put back.
    StoreFileDialogSize(m_name, frameGeometry().size());
    QFileDialog::done(result);
}

TDDOpenPictureDialog::TDDOpenPictureDialog(const QString& name, QWidget* parent)
    : TDDFileDialog(name, parent)
    , m_preview(new TPicturePreview(this))
{
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(PictureFilter());
    // Qt's own dialog lays its parts out in a grid: the preview goes right of them.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_preview, 0, grid->columnCount(), grid->rowCount(), 1);
    m_preview->setFixedWidth(200);
    // Each change of the highlighted file reloads the preview, which clears itself for anything it
    // cannot read.
    connect(this, &QFileDialog::currentChanged, m_preview, &TPicturePreview::ShowFile);
}

QString TDDOpenPictureDialog::PictureFilter()
{
    QStringList patterns;
    // One "*.format" pattern per format QImageReader reports, separated by spaces inside the
    // parentheses.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QStringLiteral("Alle Grafiken (") + patterns.join(u' ') + u')';
}

QPointer<TDDFileDialog> OpenSaveFileDialog(const TFileDialogRequest& request, QWidget* parent, TFileDialogDone done)
{
    auto* dialog = new TDDFileDialog(request.name, parent);
    // Deleted once closed; the returned QPointer then turns null, so a caller must check it before
    // use.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.save ? QFileDialog::AnyFile
                                     : (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    const QStringList filters = NameFiltersOf(request.filter);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    QString extension = request.defaultExt;
    // Removes "*." and then every remaining dot before lower-casing, so "*.WAV" and "WAV" both
    // become "wav".
    extension.remove(QStringLiteral("*.")).remove(u'.');
    dialog->setDefaultSuffix(extension.toLower());

    const QString folder = ReadStartFolder(request.folderKey, request.defaultFolder);
    if (!folder.isEmpty()) {
        if (request.save)
            ForceFolder(folder);
        dialog->setDirectory(folder);
    }
    if (!request.initialFile.isEmpty())
        dialog->selectFile(request.initialFile);
    const int filterIndex = ReadFilterIndex(request.name, request.filter);
    // Qt's dialog matches the patterns regardless of letter case.
    if (filterIndex <= filters.size())
        dialog->selectNameFilter(filters.at(filterIndex - 1));

    // request and filters are captured by value because the dialog outlives this call; the raw
    // dialog pointer stays valid while its own finished signal runs.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, request, filters, done](int result) {
        QStringList files;
        if (result == QDialog::Accepted) {
            files = dialog->selectedFiles();
            if (!files.isEmpty())
                StoreStartFolder(request.folderKey, AddTrailingSeparator(QFileInfo(files.first()).absolutePath()));
            if (!request.name.isEmpty() && !filters.isEmpty())
                StoreFilterIndex(request.name, static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1);
        }
        // After a cancel files stays empty, so the callback runs on every finish and can tell a
        // cancel by the empty list.
        if (done)
            done(files);
    });
    dialog->open();
    return dialog;
}

} // namespace qn

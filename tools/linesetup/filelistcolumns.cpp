/*
 * Adapts the file list of Qt's own file dialog. A pass-through proxy rewrites only the date
 * column's display text, and ShowReadableFileColumns installs it and arranges the column widths.
 * The size, type and date columns are fitted each time the file system model reports a folder as
 * read.
 */
#include "tools/linesetup/filelistcolumns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace qn {

namespace {

constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

} // namespace

QVariant TFileListDates::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Everything except the display text of column 3 passes through unchanged, and so does all
    // data when the source is not a QFileSystemModel.
    if (role != Qt::DisplayRole || index.column() != kDateColumn || !files)
        return QIdentityProxyModel::data(index, role);
    const QDateTime modified = files->lastModified(mapToSource(index));
    // The time is always written in German form, whatever the process locale: 15 Dec 2026 at 10:30
    // gives "15.12.2026 10:30". An invalid time gives an empty cell.
    return modified.isValid() ? QLocale(QLocale::German, QLocale::Germany).toString(modified, u"dd.MM.yyyy HH:mm")
                              : QString();
}

void ShowReadableFileColumns(QFileDialog* dialog)
{
    // The dialog parents the proxy, so the proxy lives as long as the dialog.
    dialog->setProxyModel(new TFileListDates(dialog));
    auto* files = dialog->findChild<QFileSystemModel*>();
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    // Without the model or the list only the date proxy applies.
    if (!files || !list)
        return;
    // The names take what the other columns leave, so the date shows whole in a dialog of
    // the usual width.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The list is the context object, so the connection ends with the list.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, list, [list] {
        for (int column = kSizeColumn; column <= kDateColumn; ++column)
            list->resizeColumnToContents(column);
    });
}

} // namespace qn

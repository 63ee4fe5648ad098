#pragma once

#include <QIdentityProxyModel>

class QFileDialog;

namespace qn {

// The file list of Qt's own file dialog as the suite shows it: modification times in the
// German form ("15.12.2026 10:30"), not in the process locale's.
class TFileListDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Gives the dialog's list the German times and widens its size, type and date columns to
// their texts each time a folder has been read; the names fill the rest of the list's width.
void ShowReadableFileColumns(QFileDialog* dialog);

} // namespace qn

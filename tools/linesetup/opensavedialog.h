#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace qn {

// One use of the open or save dialog.
struct TFileDialogRequest {
    QString name;          // the size and filter memory; "Default" when empty
    QString folderKey;     // the folder memory; none when empty
    QString filter;        // "WAV Dateien|*.WAV"
    QString initialFile;
    QString defaultFolder;
    QString defaultExt;    // "*.WAV" or "WAV"
    bool save = false;
    bool multiSelect = false;
};

// Qt's own file dialog (not the desktop's, so that the details view and the size can be
// set) that comes back in the size last given to a dialog of its name. Its name and state
// are its own, so several may be open at once.
class TDDFileDialog : public QFileDialog {
    Q_OBJECT
public:
    TDDFileDialog(const QString& name, QWidget* parent = nullptr);

    const QString& MemoryName() const { return m_name; }
    // Stores the window's size under the dialog's name, then closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_name;
    bool m_sized = false;
};

class TPicturePreview;

// The open dialog for pictures: every picture format the machine reads, with a preview
// panel beside the file list.
class TDDOpenPictureDialog : public TDDFileDialog {
    Q_OBJECT
public:
    TDDOpenPictureDialog(const QString& name, QWidget* parent = nullptr);
    TPicturePreview* Preview() const { return m_preview; }
    // The filter of all picture formats: "Alle Grafiken (*.bmp *.png ...)".
    static QString PictureFilter();

private:
    TPicturePreview* m_preview;
};

// Opens the dialog window-modal and returns at once; done gets the chosen files (empty when
// cancelled) after the folder and the filter index were stored. The dialog deletes itself.
using TFileDialogDone = std::function<void(const QStringList& files)>;
QPointer<TDDFileDialog> OpenSaveFileDialog(const TFileDialogRequest& request, QWidget* parent, TFileDialogDone done);

} // namespace qn

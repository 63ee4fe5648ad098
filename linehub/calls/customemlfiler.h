#pragma once

#include "foundation/timers/clock.h"
#include "linehub/calls/emlheader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qn {

class TAtomicFileWriter;
class TDataSet;
class TFileStock;

// Where a filed message lies: its folder below the root ("2026\03\14\", protocol form with
// a trailing backslash) and its file name.
struct TFilePath {
    QString FILEDATAPATH;
    QString FileName;
    bool operator==(const TFilePath&) const = default;
};

// What the address callback knows about a sender.
struct TSenderInfo {
    QString name;
    QString attachments;
    qint32 mandant = 0;
    QString adressId;
};

// Files a message file into a dated folder below a root and describes it by a row of the
// message table in the data set.
class TCustomEMLFiler {
public:
    using TRowCallback = std::function<void(TDataSet&)>;
    using TAddressCallback = std::function<TSenderInfo(const QString& address)>;

    TCustomEMLFiler(QString rootFolder, TDataSet& dataSet, const IClock& clock = SystemClock());
    virtual ~TCustomEMLFiler() = default;
    TCustomEMLFiler(const TCustomEMLFiler&) = delete;
    TCustomEMLFiler& operator=(const TCustomEMLFiler&) = delete;

    // False: a new row is appended.
    virtual bool IsEdit() const { return false; }
    // Writes the message into place and fills the row; a failed write raises and adds no row.
    virtual void FileMessage(const TSmartEmailheader& header, const TRowCallback& onRow,
                             const TAddressCallback& onAddress);

    // Writes the message into its place (PlaceOf) and gives that place.
    TFilePath MakeFilePath(const TSmartEmailheader& header);
    // The folder comes from the note's own creation time (the filing time when it has none),
    // the name from its uid (a fresh one when it has none fit for a file name).
    TFilePath PlaceOf(const TSmartEmailheader& header) const { return PlaceOf(header, m_clock); }
    // The same without a filer: the filing time from the clock.
    static TFilePath PlaceOf(const TSmartEmailheader& header, const IClock& clock);
    // The folder of a place below the root, as a native path with a trailing separator.
    static QString FolderOf(const QString& rootFolder, const TFilePath& place);

    // Writing the message file, in two steps that touch no data set, so that they may run on
    // another thread than the row's. Placing writes it beside its place and renames it there,
    // making any missing folder: readers may take it at once. Syncing makes it outlive a
    // crash: its data, its name and the names of the folders placing made. Both raise
    // EInOutError on failure.
    struct TPlacedFile {
        QString path;
        QStringList newFolders; // those made for it, innermost first
    };
    static TPlacedFile PlaceMessageFile(const QString& rootFolder, const TFilePath& place, QByteArrayView message);
    // Placing split in two, so that the file can be opened while the message is still being
    // made: opening makes the missing folders and the file beside the place (a file opened
    // and never placed is removed when it goes), placing writes the message into it and
    // renames it there.
    struct TOpenedFile {
        TOpenedFile();
        TOpenedFile(TOpenedFile&&) noexcept;
        TOpenedFile& operator=(TOpenedFile&&) noexcept;
        ~TOpenedFile();
        TPlacedFile file;
        std::unique_ptr<TAtomicFileWriter> writer;
    };
    // With a stock, the file is one made ahead (should it hold one).
    static TOpenedFile OpenMessageFile(const QString& rootFolder, const TFilePath& place, TFileStock* stock = nullptr);
    static TPlacedFile PlaceOpenedFile(TOpenedFile& opened, QByteArrayView message);
    static void SyncMessageFile(const TPlacedFile& file);
    // Both in one.
    static void WriteMessageFile(const QString& rootFolder, const TFilePath& place, QByteArrayView message);
    // Appends the row (or edits the current one when IsEdit) of a message written to its place.
    void AddRow(const TSmartEmailheader& header, const TFilePath& place, const TRowCallback& onRow,
                const TAddressCallback& onAddress);

    void SetEml(QByteArray eml) { m_eml = std::move(eml); }
    const QString& RootFolder() const { return m_rootFolder; }
    const IClock& Clock() const { return m_clock; }
    const TFilePath& FilePath() const { return m_filePath; }
    TDataSet& DataSet() { return m_dataSet; }

protected:
    TDateTime Now() const;

private:
    QString m_rootFolder;
    TDataSet& m_dataSet;
    const IClock& m_clock;
    QByteArray m_eml;
    TFilePath m_filePath;
};

} // namespace qn

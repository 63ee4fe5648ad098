#pragma once

#include "linehub/calls/customemlfiler.h"

#include <QByteArray>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;

namespace qn {

class TFileStock;

// The file work of one call note, begun before the note is composed, while the road goes on
// (the caller's name is not in the note). The note's place follows from its stamp, as the filer
// reads it from the note's own lines: a thread of the pool opens the file there while the note
// is composed, writes the note into it once it is handed over, and has the data connector copy
// it (reading the placed file) while another thread syncs it. The row is added only once the
// note is synced, and the road stores it only once the copy has ended too, so that a stored
// row always finds both: the road's last steps run on the thread that ends the copy, so that
// the row goes out without waking the road's thread first.
class TCallNoteFiling {
public:
    // Sends the placed note to the data connector; may run on any thread; gives the error text.
    using TUploadStep = std::function<QString()>;
    // Made on the road's thread for the note's folder (native) and place; none: no upload.
    using TUploadMaker = std::function<TUploadStep(const QString& folder, const TFilePath& place)>;

    // Opens the note's file at its place below the root. With a stock (which outlives the
    // filing) the file is one made ahead. With a pool of uploads the copy runs there, so that
    // copies the connector leaves hanging hold back no note's file.
    TCallNoteFiling(QThreadPool& pool, const QString& rootFolder, const TFilePath& place,
                    const TUploadMaker& upload, TFileStock* stock = nullptr, QThreadPool* uploads = nullptr);
    // Waits for whatever still runs: nothing of the note outlives its call; a note never
    // handed over leaves no file.
    ~TCallNoteFiling();
    TCallNoteFiling(const TCallNoteFiling&) = delete;
    TCallNoteFiling& operator=(const TCallNoteFiling&) = delete;

    // The place the note goes to.
    const TFilePath& Place() const { return m_place; }
    // Hands the composed note to the pool. Once only.
    void HandOver(QByteArray eml);
    // Once the note is written and synced, or failed: the error text (empty when written), told
    // on the receiver's thread; nothing when the receiver is gone. Once only.
    using TWritten = std::function<void(const QString& error)>;
    void WhenWritten(QObject* receiver, TWritten written);
    // Waits for the synced file and appends the note's row, read from the note, with the filer;
    // a failed write or sync raises and adds no row.
    TFilePath AddRow(TCustomEMLFiler& filer, const TSmartEmailheader& header);
    // Waits for the upload: its error text (raises what the step raised), none without an upload.
    std::optional<QString> UploadOutcome();
    // The road's last steps, given the upload's error text (what the step raised as text; none
    // without an upload). They run on the thread that ends the upload while it is under way, else
    // at once on this thread; either way this returns once they have run and raises what they
    // raised. Once only, instead of UploadOutcome.
    using TLastSteps = std::function<void(const std::optional<QString>& uploadError)>;
    void AfterUpload(const TLastSteps& steps);

private:
    struct TUploadEnd;
    struct TWriteEnd;

    TFilePath m_place;
    bool m_uploads = false;
    std::optional<std::promise<QByteArray>> m_note; // dropped unset: the opened file goes
    std::future<void> m_work;
    std::future<void> m_synced;
    std::future<QString> m_uploaded;
    std::shared_ptr<TUploadEnd> m_end;
    std::shared_ptr<TWriteEnd> m_written;
};

} // namespace qn

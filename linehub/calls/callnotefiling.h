#pragma once

#include "linehub/calls/calleremlfiler.h"

#include <QByteArray>

#include <functional>
#include <future>
#include <optional>

class QThreadPool;

namespace qn {

// The file work of one call note, begun as soon as the note is composed: on the road's thread
// the note is read and placed; then it is written (synced) into its dated folder, and its copy
// handed to the data connector, each on a thread of the pool, while the road goes on (the
// caller's name is not in the note). The row is added only once the file is there, and the
// road stores it only once the upload has ended too, so that a stored row always finds both.
class TCallNoteFiling {
public:
    // Sends the note's copy; may run on any thread; gives the error text.
    using TUploadStep = std::function<QString()>;
    // Made on the road's thread for the note's place; none: no upload.
    using TUploadMaker = std::function<TUploadStep(const TFilePath& place)>;

    TCallNoteFiling(QThreadPool& pool, TCallerEMLFiler& filer, const QByteArray& eml, const TUploadMaker& upload);
    // Waits for whatever still runs: nothing of the note outlives its call.
    ~TCallNoteFiling();
    TCallNoteFiling(const TCallNoteFiling&) = delete;
    TCallNoteFiling& operator=(const TCallNoteFiling&) = delete;

    // Waits for the file and appends the row; a failed write raises and adds no row.
    TFilePath AddRow();
    // Waits for the upload: its error text, none when there was no upload.
    std::optional<QString> UploadOutcome();

private:
    TCallerEMLFiler& m_filer;
    TCallerEMLFiler::TPlacedNote m_note;
    std::future<void> m_written;
    std::future<QString> m_uploaded;
};

} // namespace qn

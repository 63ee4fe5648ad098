#pragma once

#include "linehub/calls/calleremlfiler.h"

#include <QByteArray>

#include <functional>
#include <future>
#include <optional>

class QThreadPool;

namespace qn {

// The file work of one call note, begun as soon as the note is composed, while the road goes
// on (the caller's name is not in the note). On the road's thread the note is read and given
// its place; on threads of the pool it is written there, then synced while the data connector
// copies it (reading the placed file). The row is added only once the note is synced, and the
// road stores it only once the copy has ended too, so that a stored row always finds both.
class TCallNoteFiling {
public:
    // Sends the placed note to the data connector; may run on any thread; gives the error text.
    using TUploadStep = std::function<QString()>;
    // Made on the road's thread for the note's folder (native) and place; none: no upload.
    using TUploadMaker = std::function<TUploadStep(const QString& folder, const TFilePath& place)>;

    TCallNoteFiling(QThreadPool& pool, TCallerEMLFiler& filer, const QByteArray& eml, const TUploadMaker& upload);
    // Waits for whatever still runs: nothing of the note outlives its call.
    ~TCallNoteFiling();
    TCallNoteFiling(const TCallNoteFiling&) = delete;
    TCallNoteFiling& operator=(const TCallNoteFiling&) = delete;

    // Waits for the synced file and appends the row; a failed write or sync raises and adds no row.
    TFilePath AddRow();
    // Waits for the upload: its error text (raises what the step raised), none without an upload.
    std::optional<QString> UploadOutcome();

private:
    TCallerEMLFiler& m_filer;
    TCallerEMLFiler::TPlacedNote m_note;
    std::future<void> m_written;
    std::future<QString> m_uploaded;
};

} // namespace qn

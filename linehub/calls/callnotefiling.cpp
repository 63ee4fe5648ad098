#include "linehub/calls/callnotefiling.h"

#include "foundation/workers/pooltask.h"

namespace qn {

TCallNoteFiling::TCallNoteFiling(QThreadPool& pool, TCallerEMLFiler& filer, const QByteArray& eml,
                                 const TUploadMaker& upload)
    : m_filer(filer)
    , m_note(filer.PlaceNote(eml))
{
    m_written = RunOnPool(pool, [root = filer.RootFolder(), place = m_note.place, eml] {
        TCustomEMLFiler::WriteMessageFile(root, place, eml);
    });
    if (upload) {
        if (TUploadStep step = upload(m_note.place))
            m_uploaded = RunOnPool(pool, std::move(step));
    }
}

TCallNoteFiling::~TCallNoteFiling()
{
    if (m_written.valid())
        m_written.wait();
    if (m_uploaded.valid())
        m_uploaded.wait();
}

TFilePath TCallNoteFiling::AddRow()
{
    m_written.get();
    m_filer.AddRow(m_note.header, m_note.place, {}, {});
    return m_note.place;
}

std::optional<QString> TCallNoteFiling::UploadOutcome()
{
    if (!m_uploaded.valid())
        return std::nullopt;
    return m_uploaded.get();
}

} // namespace qn

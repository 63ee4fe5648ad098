#include "linehub/calls/callnotefiling.h"

#include "foundation/workers/pooltask.h"

#include <memory>

namespace qn {

TCallNoteFiling::TCallNoteFiling(QThreadPool& pool, TCallerEMLFiler& filer, const QByteArray& eml,
                                 const TUploadMaker& upload)
    : m_filer(filer)
    , m_note(filer.PlaceNote(eml))
{
    const QString root = filer.RootFolder();
    TUploadStep step = upload ? upload(TCustomEMLFiler::FolderOf(root, m_note.place), m_note.place) : TUploadStep();
    std::shared_ptr<std::promise<QString>> uploaded;
    if (step) {
        uploaded = std::make_shared<std::promise<QString>>();
        m_uploaded = uploaded->get_future();
    }
    // The pool outlives the work: its owner waits for it before it goes.
    m_written = RunOnPool(pool, [&pool, root, place = m_note.place, eml, step = std::move(step), uploaded] {
        TCustomEMLFiler::TPlacedFile file;
        try {
            file = TCustomEMLFiler::PlaceMessageFile(root, place, eml);
        } catch (...) {
            if (uploaded)
                uploaded->set_exception(std::current_exception());
            throw;
        }
        if (uploaded) {
            pool.start([step, uploaded] {
                try {
                    uploaded->set_value(step());
                } catch (...) {
                    uploaded->set_exception(std::current_exception());
                }
            });
        }
        TCustomEMLFiler::SyncMessageFile(file);
    });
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

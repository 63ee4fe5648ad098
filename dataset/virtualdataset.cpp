/*
 * Implements the in-memory data set by forwarding cursor moves, reads, posts and deletes to a
 * provider made on first use. Field types are checked before opening. Appended rows are fitted to
 * the field layout by a TRowShape. A save or load sets the format's Target only for its own
 * duration.
 */
#include "dataset/virtualdataset.h"

#include "dataset/binarystreamformat.h"

namespace qn {

TVirtualDataset::TVirtualDataset() = default;

TVirtualDataset::~TVirtualDataset() = default;

TCustomDataProvider& TVirtualDataset::Provider()
{
    // Made on first use: a descendant's CreateProvider cannot run from the constructor.
    if (m_provider == nullptr)
        m_provider = CreateProvider();
    return *m_provider;
}

std::unique_ptr<TCustomDataProvider> TVirtualDataset::CreateProvider()
{
    return std::make_unique<TCustomDataProvider>(*this);
}

bool TVirtualDataset::IsStorableFieldType(TFieldType type)
{
    return (type >= ftString && type <= ftTypedBinary) || (type >= ftFixedChar && type <= ftADT);
}

bool TVirtualDataset::BookmarkValid(const TBookmark& bookmark) const
{
    // A closed data set accepts no bookmark.
    return Active() && Provider().IsValidIndex(bookmark.index);
}

void TVirtualDataset::OpenCursor()
{
    // A single field whose type fails IsStorableFieldType stops the open with EDatabaseError.
    for (const TFieldDef& def : FieldDefs()) {
        if (!IsStorableFieldType(def.type))
            throw EDatabaseError(DataSetText::UnknownFieldType(def.name));
    }
}

void TVirtualDataset::InternalOpen()
{
    Provider().SetBeforeFirst();
}

void TVirtualDataset::InternalClose()
{
    // Clearing the provider on close detaches every row it held; a view holding a row keeps it
    // alive.
    Provider().Clear();
}

void TVirtualDataset::InternalSetToRecord(const TRecordBuffer& buffer)
{
    // Buffers not flagged bfCurrent have no row to go to, so the provider stays where it is.
    if (buffer.flag == bfCurrent)
        Provider().GotoBookmark(buffer.bookmark);
}

void TVirtualDataset::CopyFieldStructure(const TDataSet* source)
{
    CheckInactive();
    QList<TFieldDef> defs;
    if (source != nullptr) {
        for (const TFieldDef& def : source->FieldDefs()) {
            if (IsStorableFieldType(def.type))
                defs.append(def);
        }
    }
    SetFieldDefs(std::move(defs));
}

void TVirtualDataset::ClearData()
{
    if (!Active())
        return;
    // An edit or insert in progress is cancelled before the rows go, and Resync then rereads the
    // buffers from the emptied provider.
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    Provider().Clear();
    Resync();
}

void TVirtualDataset::AppendRecord(TRecordValues values)
{
    // Builds a shape for this single row. To append many rows, pass one shape to the other
    // overload.
    AppendRecord(std::move(values), TRowShape(FieldDefs(), FieldCount()));
}

void TVirtualDataset::AppendRecord(TRecordValues values, const TRowShape& shape, bool kindsKept)
{
    CheckActive();
    // The index is saved and restored around NewRecord so the cursor does not follow the new row.
    const int index = Provider().GetCurrentIndex();
    shape.Fit(values, kindsKept);
    std::shared_ptr<TRecordData> row = Provider().NewRecord(-1, std::move(values));
    row->State = rsInserted;
    Provider().SetCurrentIndex(index);
}

std::shared_ptr<TRecordData> TVirtualDataset::RowAt(int index) const
{
    return Provider().HasRecordAt(index) ? Provider().GetRecordAt(index) : nullptr;
}

TCustomStreamFormat& TVirtualDataset::StreamFormat()
{
    if (m_streamFormat != nullptr)
        return *m_streamFormat;
    if (m_ownFormat == nullptr)
        m_ownFormat = std::make_unique<TBinaryStreamFormat>();
    return *m_ownFormat;
}

void TVirtualDataset::SaveToStream(QIODevice* stream)
{
    CheckActive();
    TCustomStreamFormat& format = StreamFormat();
    format.Target = stream;
    try {
        format.BeforeSave(*this);
        format.SaveData(*this);
    } catch (...) {
        // AfterSave runs and Target is reset whether saving succeeds or throws; an exception is
        // then rethrown.
        format.AfterSave(*this);
        format.Target = nullptr;
        throw;
    }
    format.AfterSave(*this);
    format.Target = nullptr;
}

void TVirtualDataset::LoadWithFormat(QIODevice* stream, TCustomStreamFormat& format)
{
    format.Target = stream;
    try {
        format.BeforeLoad(*this);
        format.LoadData(*this);
    } catch (...) {
        format.AfterLoad(*this);
        format.Target = nullptr;
        throw;
    }
    format.AfterLoad(*this);
    format.Target = nullptr;
}

} // namespace qn

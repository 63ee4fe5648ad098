#pragma once

#include "dataset/customdataprovider.h"
#include "dataset/dataset.h"
#include "dataset/rowshape.h"

#include <memory>

class QIODevice;

namespace qn {

class TCustomStreamFormat;

// The in-memory data set: its rows live in a provider, which a descendant may replace
// (CreateProvider) by one that loads and frees rows on demand.
class TVirtualDataset : public TDataSet {
public:
    TVirtualDataset();
    ~TVirtualDataset() override;

    TCustomDataProvider& Provider();
    const TCustomDataProvider& Provider() const { return const_cast<TVirtualDataset*>(this)->Provider(); }
    bool IsPagedLoad() const { return Provider().IsPagedLoad(); }
    // Only a provider that loads rows on demand accepts a count ahead of its rows.
    void SetRecordCount(int count) { Provider().SetRecordCount(count); }

    bool BookmarkValid(const TBookmark& bookmark) const override;

    // Takes over the source's data field definitions of storable types (closed only);
    // nullptr drops all fields.
    void CopyFieldStructure(const TDataSet* source);
    // Drops every row, leaving the data set open and empty.
    void ClearData();
    // Appends a row of data field values as a loaded (inserted) row; the cursor stays.
    // Packed values that already have the kinds of their fields are kept as they are.
    void AppendRecord(TRecordValues values);
    // The same for many rows: shape is this data set's (FieldDefs(), FieldCount()); kindsKept
    // as TRowShape::Fit takes it.
    void AppendRecord(TRecordValues values, const TRowShape& shape, bool kindsKept = false);

    // The row at index, shared with the provider; a view may keep it.
    std::shared_ptr<TRecordData> RowAt(int index) const;

    // Record streams through the data set's stream format (a record stream unless the
    // owner sets another; the owner keeps it alive). Saving needs an open data set.
    void SetStreamFormat(TCustomStreamFormat* format) { m_streamFormat = format; }
    TCustomStreamFormat& StreamFormat();
    void SaveToStream(QIODevice* stream);
    void LoadFromStream(QIODevice* stream) { LoadWithFormat(stream, StreamFormat()); }
    virtual void LoadWithFormat(QIODevice* stream, TCustomStreamFormat& format);
    // Rows read from a stream: read-only fields then accept values.
    using TDataSet::SetLoading;

    // Field types a virtual dataset stores.
    static bool IsStorableFieldType(TFieldType type);

protected:
    virtual std::unique_ptr<TCustomDataProvider> CreateProvider();

    void OpenCursor() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalFirst() override { Provider().SetBeforeFirst(); }
    void InternalLast() override { Provider().SetAfterLast(); }
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override { return Provider().GetRecord(buffer, mode); }
    void InternalSetToRecord(const TRecordBuffer& buffer) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override { Provider().GotoBookmark(bookmark); }
    void InternalPost(const TRecordBuffer& buffer) override { Provider().PostBuffer(buffer); }
    void InternalDelete() override { Provider().DeleteCurrent(); }
    int GetRecordCount() const override { return Provider().GetRecordCount(); }
    int GetRecNo() const override { return Provider().GetRecNo(); }
    bool SetRecNoInternal(int recNo) override { return Provider().SetRecNo(recNo); }

private:
    std::unique_ptr<TCustomDataProvider> m_provider;
    TCustomStreamFormat* m_streamFormat = nullptr;
    std::unique_ptr<TCustomStreamFormat> m_ownFormat;
};

} // namespace qn

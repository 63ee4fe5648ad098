#include "dataset/binarystreamformat.h"

#include "wire/recordstream.h"
#include "dataset/virtualdataset.h"

#include <QBuffer>
#include <QFileDevice>

namespace qn {

namespace {

// The rows a virtual dataset writes: inserted and modified ones, in row order.
class TRowSource : public TRecordSource {
public:
    explicit TRowSource(TCustomDataProvider& provider) : m_provider(provider) {}
    bool NextRecord(TRecordVersions& record) override
    {
        while (m_index < m_provider.GetRecordCount()) {
            const int index = m_index++;
            if (!m_provider.HasRecordAt(index))
                continue;
            const TRecordData& row = *m_provider.GetRecordAt(index);
            if (row.State != rsModified && row.State != rsInserted)
                continue;
            record.resize(1);
            record[0].state = usUnmodified;
            record[0].values = row.Values;
            return true;
        }
        return false;
    }

private:
    TCustomDataProvider& m_provider;
    int m_index = 0;
};

// Appends each record read; of several versions the last one's values stand.
class TRowSink : public TRecordSink {
public:
    explicit TRowSink(TVirtualDataset& dataSet) : m_dataSet(dataSet), m_shape(dataSet.FieldDefs(), dataSet.FieldCount()) {}
    void ReserveRecords(qsizetype estimate) override { m_dataSet.Provider().ReserveRecords(estimate); }
    const quint16* KeptKinds() const override { return m_shape.KeptKinds(); }
    void AppendRecord(TRecordVersions&& record) override
    {
        if (!record.empty())
            m_dataSet.AppendRecord(std::move(record.back().values), m_shape, record.back().kindsKept);
    }

private:
    TVirtualDataset& m_dataSet;
    const TRowShape m_shape;
};

// Keeps the rows of a page, each made a row of the data set's fields, for the provider to
// merge once the whole page has been read.
class TPageSink : public TRecordSink {
public:
    // Beyond this the list grows as rows come, so a rough estimate never costs much memory.
    static constexpr qsizetype kMaxReserve = 65536;

    explicit TPageSink(const QList<TFieldDef>& fields) : m_shape(fields, fields.size()) {}
    void ReserveRecords(qsizetype estimate) override
    {
        m_rows.reserve(static_cast<size_t>(std::clamp<qsizetype>(estimate, 0, kMaxReserve)));
    }
    const quint16* KeptKinds() const override { return m_shape.KeptKinds(); }
    void AppendRecord(TRecordVersions&& record) override
    {
        if (record.empty())
            return;
        m_shape.Fit(m_rows.emplace_back(std::move(record.back().values)), record.back().kindsKept);
    }
    std::vector<TRecordValues> TakeRows() { return std::move(m_rows); }

private:
    const TRowShape m_shape;
    std::vector<TRecordValues> m_rows;
};

// A rough size per row for the reservation estimate.
qsizetype RowSizeEstimate(const TVirtualDataset& dataSet)
{
    return 8 * dataSet.FieldDefs().size();
}

// Keeps the loading flag for the span of a read, also when it raises.
class TLoadingScope {
public:
    explicit TLoadingScope(TVirtualDataset& dataSet) : m_dataSet(dataSet) { m_dataSet.SetLoading(true); }
    ~TLoadingScope() { m_dataSet.SetLoading(false); }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    TVirtualDataset& m_dataSet;
};

void ReadRows(TVirtualDataset& dataSet, QIODevice* stream)
{
    TLoadingScope loading(dataSet);
    TRowSink sink(dataSet);
    ReadRecordStream(stream, dataSet.FieldDefs(), sink, RowSizeEstimate(dataSet));
}

} // namespace

void TBinaryStreamFormat::BeforeSave(TVirtualDataset& dataSet)
{
    dataSet.DisableControls();
    // The stream holds this save only.
    if (auto* buffer = qobject_cast<QBuffer*>(Target))
        buffer->buffer().clear();
    else if (auto* file = qobject_cast<QFileDevice*>(Target))
        file->resize(0);
    if (!Target->isSequential())
        Target->seek(0);
}

void TBinaryStreamFormat::SaveData(TVirtualDataset& dataSet)
{
    TRowSource source(dataSet.Provider());
    WriteRecordStream(Target, dataSet.FieldDefs(), source);
}

void TBinaryStreamFormat::AfterSave(TVirtualDataset& dataSet)
{
    dataSet.EnableControls();
}

void TBinaryStreamFormat::BeforeLoad(TVirtualDataset& dataSet)
{
    m_paged = dataSet.IsPagedLoad();
    if (!m_paged)
        dataSet.DisableControls();
    if (!Target->isSequential())
        Target->seek(0);
}

void TBinaryStreamFormat::LoadData(TVirtualDataset& dataSet)
{
    if (!Target->isSequential() && Target->size() == 0)
        return;
    if (!m_paged) {
        ReadRows(dataSet, Target);
        return;
    }
    // A page that does not read to its end leaves the rows as they were.
    TPageSink page(dataSet.FieldDefs());
    ReadRecordStream(Target, dataSet.FieldDefs(), page, RowSizeEstimate(dataSet));
    TLoadingScope loading(dataSet);
    dataSet.Provider().MergePage(page.TakeRows());
}

void TBinaryStreamFormat::RestorePosition(TVirtualDataset& dataSet)
{
    dataSet.First();
}

void TBinaryStreamFormat::AfterLoad(TVirtualDataset& dataSet)
{
    if (m_paged)
        return;
    RestorePosition(dataSet);
    dataSet.EnableControls();
}

} // namespace qn

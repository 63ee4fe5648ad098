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
    explicit TRowSink(TVirtualDataset& dataSet) : m_dataSet(dataSet) {}
    void ReserveRecords(qsizetype estimate) override { m_dataSet.Provider().ReserveRecords(estimate); }
    void AppendRecord(TRecordVersions&& record) override
    {
        if (!record.empty())
            m_dataSet.AppendRecord(std::move(record.back().values));
    }

private:
    TVirtualDataset& m_dataSet;
};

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
    // A rough size per row for the reservation estimate.
    const qsizetype rowSize = 8 * dataSet.FieldDefs().size();
    ReadRecordStream(stream, dataSet.FieldDefs(), sink, rowSize);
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
    TVirtualDataset page;
    page.CopyFieldStructure(&dataSet);
    page.Open();
    ReadRows(page, Target);
    TLoadingScope loading(dataSet);
    dataSet.Provider().MergePage(page);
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

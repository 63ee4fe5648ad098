#pragma once

#include "dataset/customstreamformat.h"
#include "wire/xwriter.h"

namespace qn {

// Rows of a virtual dataset as a record stream. Saving writes the inserted and modified
// rows in row order, each with record state 0. Loading appends the rows read; when the
// data set's provider loads pages, the page's rows are read whole and then merged by the
// provider at the page's place.
class TBinaryStreamFormat : public TCustomStreamFormat {
public:
    void SetBufferSize(qsizetype size) override { m_bufferSize = std::max(size, kFilerBufferSize); }
    qsizetype BufferSize() const { return m_bufferSize; }

    void BeforeSave(TVirtualDataset& dataSet) override;
    void SaveData(TVirtualDataset& dataSet) override;
    void AfterSave(TVirtualDataset& dataSet) override;
    void BeforeLoad(TVirtualDataset& dataSet) override;
    void LoadData(TVirtualDataset& dataSet) override;
    void RestorePosition(TVirtualDataset& dataSet) override;
    void AfterLoad(TVirtualDataset& dataSet) override;

private:
    qsizetype m_bufferSize = kFilerBufferSize;
    bool m_paged = false;
};

} // namespace qn

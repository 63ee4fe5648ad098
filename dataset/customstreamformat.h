#pragma once

#include <QtGlobal>

class QIODevice;

namespace qn {

class TVirtualDataset;

// How a virtual dataset's rows go into and come out of a stream. The data set calls the
// steps in a fixed order (see TVirtualDataset::SaveToStream and LoadWithFormat); the
// format decides what is written and how rows arrive. One save or load at a time.
class TCustomStreamFormat {
public:
    virtual ~TCustomStreamFormat() = default;

    // The stream of the running call; not owned.
    QIODevice* Target = nullptr;

    virtual void SetBufferSize(qsizetype size) = 0;
    virtual void BeforeSave(TVirtualDataset& dataSet) = 0;
    virtual void SaveData(TVirtualDataset& dataSet) = 0;
    virtual void AfterSave(TVirtualDataset& dataSet) = 0;
    virtual void BeforeLoad(TVirtualDataset& dataSet) = 0;
    virtual void LoadData(TVirtualDataset& dataSet) = 0;
    virtual void RestorePosition(TVirtualDataset& dataSet) = 0;
    virtual void AfterLoad(TVirtualDataset& dataSet) = 0;
};

} // namespace qn

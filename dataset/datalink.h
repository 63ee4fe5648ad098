#pragma once

#include "dataset/datasetstate.h"

namespace qn {

class TField;

// A control bound to a data set: it hears what changed while controls are enabled.
class TDataLink {
public:
    virtual ~TDataLink() = default;
    // field is set for deFieldChange only.
    virtual void DataEvent(TDataEvent event, const TField* field) = 0;
};

} // namespace qn

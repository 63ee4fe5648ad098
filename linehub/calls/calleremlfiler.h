#pragma once

#include "linehub/calls/customemlfiler.h"

#include <QByteArray>

namespace qn {

// linehub's filer for one composed call note.
class TCallerEMLFiler : public TCustomEMLFiler {
public:
    using TCustomEMLFiler::TCustomEMLFiler;

    // Files the note and appends its row.
    TFilePath FileNote(const QByteArray& eml);
};

} // namespace qn

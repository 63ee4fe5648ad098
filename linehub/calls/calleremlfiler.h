#pragma once

#include "linehub/calls/customemlfiler.h"

#include <QByteArray>

namespace qn {

// linehub's filer for one composed call note.
class TCallerEMLFiler : public TCustomEMLFiler {
public:
    using TCustomEMLFiler::TCustomEMLFiler;

    // Writes the note to a temporary file, files it and appends its row; the temporary file
    // is gone afterwards, also when filing failed.
    TFilePath FileNote(const QByteArray& eml);
};

} // namespace qn

#pragma once

#include <QString>

namespace qn {

class TServiceStream;

// Element index of a call's values (the "IMP" message) as text; empty when the call has no
// such element or it is an array. Element 0 names the table, element 9 the folder.
QString CallElement(const TServiceStream& item, qsizetype index);

} // namespace qn

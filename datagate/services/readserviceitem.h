#pragma once

#include "wire/servicestream.h"

#include <QByteArrayView>

namespace qn {

// The unpacked form of one call item given as a container holds it (five size fields and
// parts): read as the only item of a container. Raises EBadStream when the bytes are no item.
TServiceStream ReadServiceItem(QByteArrayView rawItem);

} // namespace qn

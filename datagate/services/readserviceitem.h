#pragma once

#include "wire/servicestream.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qn {

// The unpacked form of one call item given as a container holds it (five size fields and
// parts): read as the only item of a container. Raises EBadStream when the bytes are no item.
TServiceStream ReadServiceItem(QByteArrayView rawItem);
// The same; a large data part shares the bytes' storage instead of copying it.
TServiceStream ReadServiceItem(const QByteArray& rawItem);

} // namespace qn

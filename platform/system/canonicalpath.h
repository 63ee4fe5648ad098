#pragma once

#include <QString>

namespace qn {

// The path of what a path names now, without links, "." or ".." parts and doubled separators,
// as realpath gives it; empty when it names nothing (missing, a dangling link, a loop). The
// kernel resolves the whole path at once, instead of one link look-up per part.
QString CanonicalPath(const QString& path);

// The path that an open descriptor's file or folder lives at now, without links (a removed
// one gets " (deleted)" added by the kernel); empty when the system cannot tell.
QString PlaceOfDescriptor(int fd);

} // namespace qn

#include "platform/system/heapreuse.h"

#include <malloc.h>

namespace qn {

namespace {
// The largest values glibc's own adaptive thresholds reach, fixed from the start: blocks up
// to 32 MiB (any frame a pipe carries) come from the heaps, and a heap keeps up to 64 MiB
// of free memory at its top.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
constexpr int kTrimThreshold = 64 * 1024 * 1024;
} // namespace

void KeepFreedHeapMemory()
{
#ifdef M_TRIM_THRESHOLD
    ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

} // namespace qn

#pragma once

namespace qn {

// Lets the process's heaps keep memory they got back for the next allocation instead of
// returning it to the system after a large free, and serves blocks up to the size of the
// largest frame from the heaps. A server that frees a large answer after every request
// otherwise hands its heap top back each time (one TLB flush on every core it runs on) and
// takes it again at once. Call first thing in main, before threads start.
void KeepFreedHeapMemory();

} // namespace qn

#pragma once

namespace qn {

// Registers every local service of direct file mode (once per process is enough; later
// calls change nothing).
void RegisterLocalServices();

} // namespace qn

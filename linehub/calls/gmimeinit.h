#pragma once

namespace qn {

// GMime is set up once per process before its first use.
void EnsureGMimeInitialized();

} // namespace qn

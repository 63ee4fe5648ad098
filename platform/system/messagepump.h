#pragma once

namespace qn {

// Runs the calling thread's event loop for that many milliseconds, dispatching whatever
// arrives. A request to quit the application seen meanwhile ends the wait at once and is
// posted again (same exit code), so the program's own loop still ends. Returns true then.
bool PumpMessagesFor(int milliseconds);

// Asks the application's main loop to end with this code once it runs (PostQuitMessage).
void PostQuit(int exitCode = 0);

} // namespace qn

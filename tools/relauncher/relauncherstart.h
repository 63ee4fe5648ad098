#pragma once

namespace qn {

// The program's name and its title, which the window system shows with its window.
void NameRelauncherApplication();

// The program: no single-instance lock and no suite marker, so that it outlives the close-all
// it asks for. Returns the exit code.
int RunRelauncher(int argc, char** argv);

} // namespace qn

/*
 * The process exits with whatever RunRelauncher returns.
 */
#include "tools/relauncher/relauncherstart.h"

int main(int argc, char** argv)
{
    return qn::RunRelauncher(argc, argv);
}

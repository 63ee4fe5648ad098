/*
 * Program entry that hands its arguments to RunLinesetup and returns its exit code.
 */
#include "tools/linesetup/linesetupstart.h"

int main(int argc, char** argv)
{
    return qn::RunLinesetup(argc, argv);
}

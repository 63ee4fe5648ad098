/*
 * Program entry point: hands the arguments to RunPhonedesk and returns its exit code.
 */
#include "phonedesk/phonedeskstart.h"

int main(int argc, char** argv)
{
    return qn::RunPhonedesk(argc, argv);
}

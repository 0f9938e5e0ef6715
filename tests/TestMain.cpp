/*
 * Passes the arguments to runTestsInFreshHome, whose result becomes the exit code.
 */
#include "support/FreshHome.h"

int main (int argc, char** argv)
{
    return vorn::test::runTestsInFreshHome (argc, argv);
}

/*
 * Passes the arguments to zarbet_main and returns its exit status.
 */
#include "driver/zarbet_run.hpp"

int main(int argc, char** argv)
{
    return zarbet::zarbet_main(argc, argv);
}

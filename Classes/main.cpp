/*
 * Passes the process arguments to OrvexMain and returns its result as the exit status.
 */
#include "Classes/OrvexMain.h"

int main(int argc, char** argv)
{
    return OrvexMain(argc, argv);
}

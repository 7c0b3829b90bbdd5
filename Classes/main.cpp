#include "Classes/StartupProgram.h"

int main(int argc, char** argv)
{
    return RunStartupProgram(argc, argv);
}

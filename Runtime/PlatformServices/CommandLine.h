#pragma once
// The process command line, kept as the shell hands it over, and the option queries on it. An
// option is an argument "-" + name, compared without regard to ASCII case; its values are the
// arguments after it up to the next one beginning with "-". Unknown options are simply absent.

#include <string>
#include <vector>

// Stores the arguments (not copied: they must outlive the process's use of them) and records the
// "batchmode", "automated" and "runUnitTests" switches. Called once, before other engine start-up.
void ParseCommandLine(int argc, const char* const* argv);

bool HasCommandLineArg(const char* name);
// The arguments after the first "-" + name, up to the next one beginning with "-" or the end.
std::vector<std::string> GetValuesForCommandLineArg(const char* name);
// The first of those values, or an empty text.
std::string GetFirstValueForCommandLineArg(const char* name);

int GetCommandLineArgCount();
const char* const* GetCommandLineArgs();

bool IsBatchMode();
bool IsAutomated();
bool IsRunningUnitTests();
// True unless batch mode or automated was given.
bool IsInteractiveMode();

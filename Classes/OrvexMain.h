#pragma once
// The process entry and the shell's part of the start-up. `main` (main.cpp) only calls OrvexMain,
// so tests can run the whole entry in a child process.

#include <cstdarg>
#include <cstdio>
#include <exception>

// The delegate class the main loop makes.
extern const char* const kOrvexAppControllerClassName; // "OrvexAppController"

// The terminate handler that was installed before the shell's own (may be null).
extern std::terminate_handler previousUncaughtExceptionHandler;

// Remembers the current terminate handler and installs UncaughtExceptionHandler.
void InstallUncaughtExceptionHandler();
// Logs the uncaught exception to the system log ("Uncaught exception: %s: %s\n%s"), then calls
// the previous handler; without one the process aborts, as the platform's default does.
void UncaughtExceptionHandler();

// The engine's console output handler when standard output is unusable: writes the entry to the
// system log and answers 1 (the engine then also prints it itself).
int ConsoleFallbackLogHandler(int logType, const char* format, va_list args);
// Writes one newline to out and answers whether the stream has no position (a terminal, a pipe,
// no console at all): the case for ConsoleFallbackLogHandler.
bool ConsoleNeedsFallback(FILE* out);

// The shell's part of the start: exception handler, OS-version flags from the device, the console
// fallback, game-controller support.
void InitAppShell();
// The build's feature flags (enableGyroscope = false).
void RegisterBuildFeatures();
// Registers OrvexAppController with the kit's class registry (done by OrvexMain; tests call it).
void RegisterOrvexAppControllerClass();
// Hands the engine the table of every target's internal-call registration (done by OrvexMain;
// tests that boot the engine in their own process call it).
void InstallPlayerInternalCallRegistrations();

// Options of the headless player, read from argv before anything else (PrintPlayerUsage lists
// them): -bundle, -data, -device, -frames, -screenshot, -screenshot-factor, -output. Without
// -frames the display link runs in real time for a few seconds' frames; before the last frame the
// screenshot is queued and the quit requested, so the engine's quit path ends the process with
// status 0.
// The option text for --help.
void PrintPlayerUsage(FILE* out);
// True when argv holds "--help" (or "-help").
bool PlayerOptionsAskForHelp(int argc, char** argv);
// Applies the options to the kit; false (with a message on standard error) for a bad value.
bool ApplyPlayerOptions(int argc, char** argv);

// The process entry: the start-up in the platform's order, then the application main loop.
// Answers 0 when the main loop returns.
int OrvexMain(int argc, char** argv);

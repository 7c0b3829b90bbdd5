#pragma once
// The memory layer is the lowest engine target: it cannot call the log, which allocates through
// it. The log installs these hooks at start-up; until then reports go to standard output.

#include <pthread.h>

using MemoryPrintHook = void (*)(const char* text);
// Mirrors the central log's entry: message, error number, file, line, mode flags, instance ID.
using MemoryLogHook = void (*)(const char* message, int errorNumber, const char* file, int line, int mode,
                               int instanceID);

void SetMemoryPrintHook(MemoryPrintHook hook);
void SetMemoryLogHook(MemoryLogHook hook);

// Prints through the print hook, else to standard output (flushed).
void MemoryPrint(const char* text);
// Logs through the log hook, else prints the message.
void MemoryLog(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID);

// The process-wide main-thread identifier; SetMainThreadID (platform services) writes it.
void SetMemoryMainThread(pthread_t thread);
bool CurrentThreadIsMainThread();

#pragma once
// The serialized-file reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest
// that replays the committed corpus in the normal test build.
//
// Input: one selector byte, then a whole serialized file.
//   bit 0: open it as a built-in resource file (no engine-version check, so more of it is read);
//   bit 1: large cache blocks (7168 bytes) rather than 64-byte ones that every field crosses.
// A file that opens is queried through every table and its time managers and behaviours are read.

#include <cstddef>
#include <cstdint>

int FuzzSerializedAssetFileOneInput(const uint8_t* data, size_t size);

// Silences the console and registers the engine's classes and the converters. Idempotent.
void InitializeSerializedAssetFileFuzzing(bool quietConsole);

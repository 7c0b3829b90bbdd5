#pragma once
// The save-file reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest that
// replays the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: read as the achievements-shaped record, else as the
// missions-shaped one), then the file. A graph the reader accepts is written again and must read
// back to the same bytes; one it refuses must name an offset inside the input.

#include <cstddef>
#include <cstdint>

int FuzzSaveDataOneInput(const uint8_t* data, size_t size);

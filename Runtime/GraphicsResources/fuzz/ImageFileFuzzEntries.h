#pragma once
// LoadImage's fuzz entry, shared by the libFuzzer program and by the GoogleTest that replays the
// committed corpus in the normal test build.
//
// Input: PNG or JPEG bytes (anything else takes the placeholder road). The bytes are loaded into
// a fresh texture, which is then encoded back to PNG and JPEG: nothing may read or write outside
// the buffers, and every answer must leave the texture with CPU data it can encode.

#include <cstddef>
#include <cstdint>

int FuzzLoadImageOneInput(const uint8_t* data, size_t size);

// Registers the engine's classes and silences the log. Idempotent.
void InitializeImageFileFuzzing(bool quietConsole);

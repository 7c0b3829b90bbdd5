#pragma once
// The Texture2D reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest that
// replays the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: the bytes are in the other byte order), then one Texture2D's
// object bytes. The texture is read, its CPU data walked, decoded when compressed and written
// again: nothing may read or write outside the buffers.

#include <cstddef>
#include <cstdint>

int FuzzTexture2DOneInput(const uint8_t* data, size_t size);

// Registers the engine's classes and silences the log. Idempotent.
void InitializeTexture2DFuzzing(bool quietConsole);

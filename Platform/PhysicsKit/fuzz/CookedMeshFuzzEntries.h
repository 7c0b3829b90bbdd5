#pragma once
// The cooked-mesh reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest that
// replays the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: a hull, else a triangle mesh), then the cooked bytes. A kit of
// its own is started per input; a mesh the reader accepts is walked (every index within the
// vertices) and released.

#include <cstddef>
#include <cstdint>

int FuzzCookedMeshOneInput(const uint8_t* data, size_t size);

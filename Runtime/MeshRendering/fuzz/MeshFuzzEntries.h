#pragma once
// The mesh reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest that replays
// the committed corpus in the normal test build.
//
// Input: one selector byte, then one Mesh's object bytes.
//   bit 0: the bytes are in the other byte order (the swapped stream read);
//   bit 1: read as a clone (the plain representation whatever the compression level).
// The mesh is read, finished as a load finishes it (the loading-thread step, then AfterLoad, with
// no device and no physics module), then every reading operation runs over it and it is written
// again: none may read or write outside the mesh's data.

#include <cstddef>
#include <cstdint>

int FuzzMeshOneInput(const uint8_t* data, size_t size);

// Registers the engine's classes and silences the log. Idempotent.
void InitializeMeshFuzzing(bool quietConsole);

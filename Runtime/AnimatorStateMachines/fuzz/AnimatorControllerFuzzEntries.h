#pragma once
// The controller reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest that
// replays the committed corpus in the normal test build.
//
// Input: one selector byte, then one AnimatorController's object bytes.
//   bit 0: the bytes are in the other byte order (the swapped stream read).
// The controller is read and finished as a load finishes it (AfterLoad); a constant it keeps is
// walked whole (every state, transition, tree node and leaf), then the controller is written
// again: none may read or write outside the controller's data.

#include <cstddef>
#include <cstdint>

int FuzzAnimatorControllerOneInput(const uint8_t* data, size_t size);

// Registers the engine's classes and silences the console. Idempotent.
void InitializeAnimatorControllerFuzzing(bool quietConsole);

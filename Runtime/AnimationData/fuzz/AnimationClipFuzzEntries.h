#pragma once
// The clip reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest that replays
// the committed corpus in the normal test build.
//
// Input: one selector byte, then one AnimationClip's object bytes.
//   bit 0: the bytes are in the other byte order (the swapped stream read);
//   bit 1: read as a clone (the plain representation whatever the compression).
// The clip is read and finished as a load finishes it (AfterLoad), then its queries run over it
// (range, muscle clip, motion answers) and it is written again: none may read or write outside the
// clip's data.

#include <cstddef>
#include <cstdint>

int FuzzAnimationClipOneInput(const uint8_t* data, size_t size);

// Registers the engine's classes and silences the log. Idempotent.
void InitializeAnimationClipFuzzing(bool quietConsole);

#pragma once
// The mixer constant's reader under hostile bytes, shared by the libFuzzer program and by the
// GoogleTest that replays the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: the bytes are byte-swapped), then a constant's stream bytes.
// A constant that reads and passes its checks is built into a runtime on a kit system that
// renders nothing, evaluated (snapshot changes, overrides, mute and solo) and released: nothing
// may index outside its arrays.

#include <cstddef>
#include <cstdint>

int FuzzMixerConstantOneInput(const uint8_t* data, size_t size);

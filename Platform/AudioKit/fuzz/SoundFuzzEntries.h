#pragma once
// The kit's sound opening under hostile bytes, shared by the libFuzzer program and by the
// GoogleTest that replays the committed corpus in the normal test build.
//
// Input: one selector byte, then the sound's bytes, opened from memory.
//   bits 0-1: sample, compressed sample, stream, or raw PCM;
//   bit 2: looping;
//   bits 3-5 (raw only): channels - 1; bits 6-7 (raw only): PCM8, PCM16, PCM24 or float.
// An opened sound plays two blocks at pitch 1.5 and is released: nothing may read outside its data.

#include <cstddef>
#include <cstdint>

int FuzzSoundOneInput(const uint8_t* data, size_t size);

#pragma once
// The occlusion blob loader's fuzz entry, shared by the libFuzzer program and by the GoogleTest that
// replays the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: rewrite the blob's checksum first, so that mutations reach the
// checks behind it), then the blob. A blob the loader accepts is walked: every accessor, gate
// changes, static queries in three parts and a cell query from a few cameras, box and caster tests;
// a result that breaks the kit's promises (indices out of range or out of order) traps.

#include <cstddef>
#include <cstdint>

int FuzzOcclusionDataOneInput(const uint8_t* data, size_t size);

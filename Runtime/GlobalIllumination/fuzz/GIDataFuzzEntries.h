#pragma once
// The GI file readers' fuzz entry, shared by the libFuzzer program and by the GoogleTest that
// replays the committed corpus in the normal test build.
//
// Input: a selector byte (kind: 0 "iws", 1 "rsc", 2 "taw", 3 "rpc", 4 "vis", 5 "rnt", 6 "ecm";
// taken modulo 7), a mask byte (for the four object kinds), then the file. The file is served
// from the memory file system and read through the GI stream; whatever is read is released.

#include <cstddef>
#include <cstdint>

int FuzzGIDataOneInput(const uint8_t* data, size_t size);

#pragma once
// One triangle strip of a 32-bit triangle list, into a standard vector (terrain mesh building).

#include <cstddef>
#include <cstdint>
#include <vector>

// out is emptied first; false for no indices, when the stripper fails or when it does not answer
// exactly one strip (out stays empty). On success out holds the strip with capacity exactly its
// length.
bool StripifyTriangles(const uint32_t* indices, size_t indexCount, std::vector<uint32_t>& out);

#pragma once
// Whole-file writes that never leave part of a file under the target's name.

#include <cstddef>
#include <cstdint>
#include <string>

// Writes bytes to path through a temporary file in the same folder, flushed to the disk and then
// renamed over the path, so a failed write or a crash keeps the old file whole. False on any
// failure, with the reason in `error` when given; the temporary file is removed then.
bool WriteBytesToFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error = nullptr);

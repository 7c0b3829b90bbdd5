#pragma once
// The downloaded-bundle stream's fuzz entry, shared by the libFuzzer program and by the GoogleTest
// that replays the committed corpus in the normal test build.
//
// Input: one selector byte, then the bytes.
//   bits 0-1: 0 or 3 a whole stream: the header is parsed and the data behind it goes to the file
//             stream its signature names; 1 the bytes are a stored stream's data (archive) alone;
//             2 they are a compressed stream's data (13-byte LZMA header, then the stream) alone;
//   bit 2:    expect a CRC: the last word of a version-3 header, else an arbitrary one;
//   bits 3-5: feed in pieces of 1, 4, 16, 64, 256, 1024 or 4096 bytes, 7 all at once;
//   bit 6:    abort halfway instead of finishing.
// Sizes a hostile header names are capped at 1 MiB (the LZMA size field, the stored expected
// size), so an input cannot make the stream size files of gigabytes. Every entry path must stay
// inside the stream's folder below "mem:/", and the folder must be gone once the stream is.

#include <cstddef>
#include <cstdint>
#include <string>

int FuzzWebStreamOneInput(const uint8_t* data, size_t size);

// What one input came to, for the tests that check the seeds mean something.
struct WebStreamFuzzOutcome
{
    bool fed = false;      // a file stream was made and fed (the header parsed, when there is one)
    bool finished = false; // Finish ran (no error, no abort, the whole size processed)
    std::string error;     // the stream's error text
    size_t entriesComplete = 0;
};
WebStreamFuzzOutcome RunWebStreamFuzzInput(const uint8_t* data, size_t size);

// Creates the file-system registry the streams write into and silences the log. Idempotent.
void InitializeWebStreamFuzzing(bool quietConsole);

// The cap on sizes an input names (bytes).
constexpr uint32_t kWebStreamFuzzSizeCap = 1u << 20;

#pragma once
// The serialization readers' fuzz entries, shared by the libFuzzer programs (one per entry) and by
// the GoogleTest that replays the committed corpus in the normal test build.
//
// Input: one selector byte, then the object's bytes.
//   safe read:   bit 0 big-endian data; bit 1 read into the record's current layout (renamed,
//                reordered and converted fields) rather than the stored one.
//   stream read: bit 0 the byte-swapped reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int FuzzSafeReadOneInput(const uint8_t* data, size_t size);
int FuzzStreamReadOneInput(const uint8_t* data, size_t size);

// Silences the console and registers the converters and renames the entries rely on. Idempotent.
void InitializeSerializeFuzzing(bool quietConsole);

struct SerializeFuzzCorpusFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};
// The seed inputs, made by the stream writers from sample records (plus a few broken variants).
std::vector<SerializeFuzzCorpusFile> MakeSafeReadFuzzCorpus();
std::vector<SerializeFuzzCorpusFile> MakeStreamReadFuzzCorpus();

#pragma once
// The catalogue document reader's fuzz entry, shared by the libFuzzer program and by the
// GoogleTest that replays the committed corpus in the normal test build.
//
// Input: a catalogue document text (the stored copy or the one the script side hands over). What
// the registry reads must write back to a document that reads again to the same catalogue.

#include <cstddef>
#include <cstdint>

int FuzzStoreInfoFromJSONStringOneInput(const uint8_t* data, size_t size);

#pragma once
// The stored-text decryption's fuzz entry, shared by the libFuzzer program and by the GoogleTest
// that replays the committed corpus in the normal test build.
//
// Input: the stored text (a cipher text read from the key-value file). The key text is fixed by
// the entry (a secret and a device id of its own). What decrypts must be UTF-8 and encrypt back
// to a text that decrypts to the same plain text.

#include <cstddef>
#include <cstdint>

int FuzzDecryptToStringOneInput(const uint8_t* data, size_t size);

#pragma once
// The state document restore's fuzz entry (a state document comes from the cloud), shared by the
// libFuzzer program and by the GoogleTest that replays the committed corpus.
//
// Needs a key-value store to write to (the test fixture's, or PrepareStateDocumentFuzzing's).
// Each input starts from one fixed inventory under the entry's own catalogue; a restore that
// answers false must leave that inventory exactly as it was.

#include <cstddef>
#include <cstdint>

// A temporary store and the key text of the fuzzer program; once per process.
void PrepareStateDocumentFuzzing();
int FuzzResetAllItemsBalancesOneInput(const uint8_t* data, size_t size);

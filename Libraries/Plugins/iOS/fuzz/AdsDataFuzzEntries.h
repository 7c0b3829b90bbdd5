#pragma once
// The ad framework's readers of outside data, shared by the libFuzzer programs and by the
// GoogleTest that replays their committed corpora in the normal test build.
//
// FuzzAdsDataOneInput: the remote "ads" data set as the controller takes it; what it applies must
// keep the controller's invariants (known networks only, showevery at least 1, a premium list).
// FuzzDeltaOfCoinsOneInput: the virtual-currency server's answer; what it accepts is a finite
// delta of 0 or more and texts of at most 256 bytes.

#include <cstddef>
#include <cstdint>

int FuzzAdsDataOneInput(const uint8_t* data, size_t size);
int FuzzDeltaOfCoinsOneInput(const uint8_t* data, size_t size);

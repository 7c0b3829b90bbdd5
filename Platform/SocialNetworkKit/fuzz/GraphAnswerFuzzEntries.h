#pragma once
// The social network SDK's JSON codec over hostile Graph answers: the fuzz entry shared by the
// libFuzzer program and by the GoogleTest that replays the committed corpus in the normal build.
//
// Input: the answer's text. A text the codec accepts is written again and read back, which must
// give the same written text; one it refuses gives null.

#include <cstddef>
#include <cstdint>

int FuzzGraphAnswerOneInput(const uint8_t* data, size_t size);

#pragma once
// The shader-language parser's fuzz entry, shared by the libFuzzer program and by the GoogleTest
// that replays the committed corpus in the normal test build.
//
// Input: a selector byte (bit 0: parse for OpenGL ES 2, which skips the "gles3" variants, else for
// OpenGL ES 3), then the shader text. Any text must end in a tree or in null with messages: no
// crash, no leak, no read outside the text.

#include <cstddef>
#include <cstdint>

int FuzzParseShaderOneInput(const uint8_t* data, size_t size);

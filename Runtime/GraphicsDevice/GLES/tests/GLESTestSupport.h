#pragma once
// What several GLES tests share: the renderer numbers they ask for and a console capture.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace GLESTest
{
// The OpenGL ES 2 and 3 renderers, as the shell asks for them.
constexpr int kES2 = 8;
constexpr int kES3 = 11;

// What the code under test printed to the console since the test last cleared it.
inline std::string s_Console;

inline int CaptureConsole(int, const char* format, va_list args)
{
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, args);
    s_Console += line;
    return 0;
}
} // namespace GLESTest

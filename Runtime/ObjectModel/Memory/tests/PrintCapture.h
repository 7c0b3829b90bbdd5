#pragma once
// Collects what the memory code prints through its print hook, for tests to compare.

#include <string>

inline std::string g_Printed;

inline void CapturePrint(const char* text)
{
    g_Printed += text;
}

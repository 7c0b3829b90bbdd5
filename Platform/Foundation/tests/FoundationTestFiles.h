#pragma once
// Files the settings and defaults tests lay out before the code under test reads them.

#include <fstream>
#include <string>

namespace FoundationTest
{
inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace FoundationTest

/*
 * Loads one font file whole into memory, checking the name before it touches the disk and handing
 * over the bytes only on success.
 */
#include "PlayerData/Builder/Internal/FontFiles.h"

#include <fstream>
#include <sstream>

bool ReadFontFile(const std::string& file, std::string& bytes, std::string& why)
{
    if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
    {
        why = "the font file \"" + file + "\" is not a plain file name";
        return false;
    }
    std::ifstream in(std::string(kFontFileFolder) + "/" + file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    // An empty read counts as a failure, so success means at least one byte.
    if (!in.is_open() || (!in.good() && !in.eof()) || read.str().empty())
    {
        why = "cannot read the font file \"" + file + "\" in " + kFontFileFolder;
        return false;
    }
    bytes = read.str();
    return true;
}

#pragma once
// The font files the builder embeds or draws with: files of the installed fonts-dejavu-core
// package, named by their plain file names.

#include <string>

// The folder of fonts-dejavu-core's files.
constexpr const char* kFontFileFolder = "/usr/share/fonts/truetype/dejavu";

// The whole file of that plain name (no folders) in the font folder; false (with why) when the name
// is not a plain one or the file cannot be read or is empty.
bool ReadFontFile(const std::string& file, std::string& bytes, std::string& why);

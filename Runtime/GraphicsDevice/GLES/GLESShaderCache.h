#pragma once
// Linked GLSL programs kept as driver binaries in "<caches>/OrvexShaderCache/", one file per
// program text: the 4-byte binary format, then the binary. Loading a file replaces compiling and
// linking; any failure (no file, a short file, a binary the driver refuses) falls back to
// compiling, silently, and the fresh binary replaces the file.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>

// The usability test of device creation (its answer becomes hasProgramBinary): false on the GPUs
// whose binaries are unusable, without the two binary functions, without binary formats, or
// without a caches folder; else the folder is made and kept for the run.
bool ProgramBinaryCacheUsable();
// The folder the last usability test settled on, ending in '/'; empty when the cache is off.
const std::string& GetShaderCacheFolder();
// Forgets the folder (tests).
void ResetShaderCacheFolder();

// The file name of a program: 32 hexadecimal characters of a hash over both texts.
std::string ShaderCacheFileName(const std::string& vertexText, const std::string& fragmentText);

// Binds the attributes and loads the stored binary into program; true when it linked.
bool LoadCachedProgram(uint32_t program, const std::string& vertexText, const std::string& fragmentText,
                       VertexChannelBindings& channels);
// Writes the linked program's binary to its file (through a temporary file, so a reader never sees
// half of one); failures are silent.
void StoreCachedProgram(uint32_t program, const std::string& vertexText, const std::string& fragmentText);

#include "Runtime/GraphicsDevice/GLES/GLESShaderCache.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/SpookyV2.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
std::string s_ShaderCacheFolder;

std::string CacheFilePath(const std::string& vertexText, const std::string& fragmentText)
{
    return s_ShaderCacheFolder + ShaderCacheFileName(vertexText, fragmentText);
}

// No driver gives a program binary anywhere near this; an entry longer than it is damaged.
constexpr long kMaxCachedProgramBytes = 16 * 1024 * 1024;

// The whole entry, or false when it is not a regular file, is longer than any program binary or
// cannot be read; such an entry is dropped, so the compiled program's binary takes its place.
bool ReadCacheFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    const auto drop = [&] {
        // a directory in its place goes only when empty; the store then fails quietly and the
        // program is compiled at every start, which costs time and nothing else
        if (S_ISDIR(info.st_mode))
            rmdir(path.c_str());
        else
            std::remove(path.c_str());
        return false;
    };
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxCachedProgramBytes + 4)
        return drop();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return drop();
    bytes.resize(size_t(info.st_size));
    const bool ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // the file grew after the stat: what was read is not the whole entry
    const bool ended = ok && std::fgetc(file) == EOF;
    std::fclose(file);
    if (!ok || !ended)
        return drop();
    return true;
}

// Whether the driver lists that binary format: a binary of a format it does not know would leave
// an invalid-enum error behind.
bool DriverTakesBinaryFormat(GLenum format)
{
    auto& gl = GLESEntryPoints;
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count <= 0 || count > 1024)
        return false;
    std::vector<GLint> formats(size_t(count), 0);
    gl.glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
    return std::find(formats.begin(), formats.end(), GLint(format)) != formats.end();
}
} // namespace

bool ProgramBinaryCacheUsable()
{
    s_ShaderCacheFolder.clear();
    const std::string& renderer = gGraphicsCaps.rendererString;
    if (renderer.find("Immersion") != std::string::npos || renderer.find("GC1000") != std::string::npos)
        return false;
    auto& gl = GLESEntryPoints;
    if (!gl.glGetProgramBinary || !gl.glProgramBinary)
        return false;
    GLint formats = 0;
    gl.glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0)
        return false;
    // Without a caches folder the path would name a folder at the file-system root.
    const std::string caches = GetCachesDataPath();
    if (caches.empty())
        return false;
    s_ShaderCacheFolder = caches + "/OrvexShaderCache/";
    if (!FileSystemIsDirectory(s_ShaderCacheFolder))
        CreateDirectoryIfMissing(s_ShaderCacheFolder);
    return true;
}

const std::string& GetShaderCacheFolder()
{
    return s_ShaderCacheFolder;
}

void ResetShaderCacheFolder()
{
    s_ShaderCacheFolder.clear();
}

std::string ShaderCacheFileName(const std::string& vertexText, const std::string& fragmentText)
{
    std::string key;
    key.reserve(vertexText.size() + 1 + fragmentText.size());
    key.append(vertexText);
    key.push_back('\0');
    key.append(fragmentText);
    uint64_t first = 0, second = 0;
    SpookyHash::Hash128(key.data(), key.size(), &first, &second);
    return Hash128ToString(Hash128(first, second));
}

bool LoadCachedProgram(uint32_t program, const std::string& vertexText, const std::string& fragmentText,
                       VertexChannelBindings& channels)
{
    if (s_ShaderCacheFolder.empty())
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadCacheFile(CacheFilePath(vertexText, fragmentText), bytes) || bytes.size() < 4)
        return false;
    if (!BindVertexAttributes(vertexText, channels, program))
        return false;
    GLenum format = 0;
    std::memcpy(&format, bytes.data(), sizeof(format));
    if (!DriverTakesBinaryFormat(format))
        return false;
    auto& gl = GLESEntryPoints;
    gl.glProgramBinary(program, format, bytes.data() + 4, GLsizei(bytes.size() - 4));
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

void StoreCachedProgram(uint32_t program, const std::string& vertexText, const std::string& fragmentText)
{
    if (s_ShaderCacheFolder.empty())
        return;
    auto& gl = GLESEntryPoints;
    GLint length = 0;
    gl.glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    std::vector<uint8_t> bytes(size_t(length) + 4);
    GLenum format = 0;
    GLsizei written = 0;
    gl.glGetProgramBinary(program, length, &written, &format, bytes.data() + 4);
    if (written <= 0 || written > length)
        return;
    std::memcpy(bytes.data(), &format, sizeof(format));
    bytes.resize(size_t(written) + 4);

    const std::string path = CacheFilePath(vertexText, fragmentText);
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!wrote || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
        std::remove(temporary.c_str());
}

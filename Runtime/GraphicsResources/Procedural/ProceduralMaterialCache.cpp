// The disk cache of materials with loading behaviour 4 or 5: one entry folder per content hash in
// the bundle disk cache, one "%u.cache" file per output (a 16-byte header, then the mip chain),
// and the entry's "__info" listing them. Files are written whole (temporary file and rename);
// a file that fails to read is deleted and its output computed.

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/PlatformServices/Files/AtomicFileWrite.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

// Moves generated textures between memory and disk so that a later load can skip computing them.
// ReadDiskCache runs before a computation: it tries one file per texture, queues what it read with
// the substance system and fills a set of package UIDs, whose outputs the computation then leaves
// out. WriteDiskCache runs afterwards with the same set and stores the remainder. Both build their
// paths from m_Hash and the texture's package UID, and both rewrite the entry's file list to match
// what was read or written.
int64_t ProceduralMipChainBytes(int width, int height, int mipCount, int format);

namespace
{
constexpr size_t kCacheHeaderSize = 16;

std::string CacheFileName(const ProceduralTexture* texture)
{
    // The longest name is ten digits, ".cache" and the terminator, 17 bytes in all, so it is not
    // cut.
    char name[32];
    std::snprintf(name, sizeof(name), "%u.cache", texture->GetPackageUID());
    return name;
}

void DeleteCacheFile(const std::string& path)
{
    // The error_code overload does not throw on a filesystem error, so deleting a file that was
    // never there is harmless.
    std::error_code error;
    std::filesystem::remove(path, error);
}
} // namespace

std::string ProceduralMaterial::GetCacheFolder() const
{
    // Two hex digits a byte: decimal digits run together would let two hashes share a folder.
    char name[33];
    // Each pass prints two digits and a terminator that the next pass overwrites; the last one
    // lands in name[32]. Bytes 1 and 23 give "0117" while 12 and 3 give "0c03"; in plain decimal
    // both pairs would read "123".
    for (int i = 0; i < 16; ++i)
        std::snprintf(name + 2 * i, 3, "%02x", unsigned(m_Hash.hashData.bytes[i]));
    return CachePath(GetCurrentCache(), name, true);
}

// Returns true only when a record with a full buffer has been put into outputs. On failure path
// still names the file, so the caller can delete it; it is empty only when there is no cache
// folder.
bool ProceduralMaterial::ReadCacheFile(ProceduralTexture* texture, SubstanceOutputs& outputs, std::string& path)
{
    path = GetCacheFolder();
    if (path.empty())
        return false;
    path += "/" + CacheFileName(texture);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t header[kCacheHeaderSize];
    bool ok = std::fread(header, 1, kCacheHeaderSize, file) == kCacheHeaderSize;
    SubstanceKit::Texture record;
    uint32_t size = 0;
    if (ok)
    {
        // Bytes 0-3 are the old pointer slot: ignored.
        std::memcpy(&record.level0Width, header + 4, 2);
        std::memcpy(&record.level0Height, header + 6, 2);
        record.pixelFormat = header[8];
        record.channelsOrder = header[9];
        record.mipmapCount = header[10];
        // Bytes 4-7 hold width and height, 8-10 format, channel order and mip count, 12-15 the
        // data size; byte 11 is not read. Numbers are in the machine's own byte order, as
        // WriteCacheFile copies them.
        std::memcpy(&size, header + 12, 4);
        // The upload reads the chain its description names: the size word must be exactly that.
        const int64_t expected = ProceduralMipChainBytes(record.level0Width, record.level0Height,
                                                         record.mipmapCount, texture->GetTextureFormat());
        // Checked before allocating, so a damaged size word cannot ask for an arbitrary amount of
        // memory.
        ok = record.level0Width != 0 && record.level0Height != 0 && expected == int64_t(size);
    }
    if (ok)
    {
        // The buffer comes from the system's allocator and must go back through OnFree, as both
        // release paths here do.
        record.buffer = SubstanceSystem::OnMalloc(size, 16);
        ok = record.buffer != nullptr && std::fread(record.buffer, 1, size, file) == size;
        // Nothing may follow the data.
        ok = ok && std::fgetc(file) == EOF;
        if (!ok && record.buffer != nullptr)
        {
            SubstanceSystem::OnFree(record.buffer);
            record.buffer = nullptr;
        }
    }
    std::fclose(file);
    if (ok)
    {
        // The map entry owns its buffer, so an earlier one for the same texture is released before
        // the record is overwritten.
        if (auto old = outputs.find(texture); old != outputs.end() && old->second.buffer != nullptr)
            SubstanceSystem::OnFree(old->second.buffer);
        outputs[texture] = record;
    }
    return ok;
}

// Returns true only if every non-null texture was read, which lets StartComputation skip the kit
// entirely. On a partial read it returns false, but cached names the textures that need no
// computing.
bool ProceduralMaterial::ReadDiskCache(std::set<uint32_t>& cached)
{
    // The folder depends on m_Hash alone, so once inputs have been changed at run time the entry
    // no longer describes this material.
    if ((m_LoadingBehavior != 4 && m_LoadingBehavior != 5) || HasFlag(kProceduralInputsChanged))
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> files;
    int32_t lastUsed = 0;
    if (folder.empty() || !DiskCacheReadInfoFile(folder, &lastUsed, &files) || files.empty())
        return false;
    bool all = true;
    SubstanceOutputs read;
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        std::string path;
        if (ReadCacheFile(texture, read, path))
        {
            cached.insert(texture->GetPackageUID());
            continue;
        }
        if (!path.empty())
            DeleteCacheFile(path);
        // The list must not name a file that was just deleted; it is written back below.
        std::erase(files, CacheFileName(texture));
        all = false;
    }
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr && !read.empty())
        system->QueueCachedOutputs(read);
    // With no listed file left the whole entry goes, rather than staying as an empty folder.
    if (files.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        return false;
    }
    WriteEntryInfo(folder, files);
    TouchEntry(GetCurrentCache(), folder, int32_t(std::time(nullptr)));
    return all;
}

bool ProceduralMaterial::WriteCacheFile(ProceduralTexture* texture, const SubstanceKit::Texture& record,
                                        std::string& path)
{
    path = GetCacheFolder();
    if (path.empty())
        return false;
    path += "/" + CacheFileName(texture);
    std::error_code error;
    // A texture already uploaded with its file in place needs no rewrite. This comes before the
    // buffer test, so such a texture counts as written even when its record holds no pixels.
    if (std::filesystem::exists(path, error) &&
        (texture->GetUploadState() == ProceduralTexture::kBakedUploaded ||
         texture->GetUploadState() == ProceduralTexture::kGeneratedUploaded))
        return true;
    if (record.buffer == nullptr)
        return false;
    const int64_t size = ProceduralMipChainBytes(record.level0Width, record.level0Height, record.mipmapCount,
                                                 texture->GetTextureFormat());
    // The size has to fit the 32-bit header word with the 16 header bytes added. A chain of 262144
    // bytes, for example, asks FreeSpace for 262160.
    if (size <= 0 || size > int64_t(UINT32_MAX) - int64_t(kCacheHeaderSize) ||
        !FreeSpace(GetCurrentCache(), uint64_t(size) + kCacheHeaderSize))
        return false;
    // Zero-filled, so the bytes not set below (0-3 and 11) are written as 0.
    std::vector<uint8_t> bytes(kCacheHeaderSize + size_t(size), 0);
    // 64-bit: the pointer slot keeps its four bytes, written 0.
    std::memcpy(bytes.data() + 4, &record.level0Width, 2);
    std::memcpy(bytes.data() + 6, &record.level0Height, 2);
    bytes[8] = record.pixelFormat;
    bytes[9] = record.channelsOrder;
    bytes[10] = record.mipmapCount;
    const uint32_t size32 = uint32_t(size);
    std::memcpy(bytes.data() + 12, &size32, 4);
    std::memcpy(bytes.data() + kCacheHeaderSize, record.buffer, size_t(size));
    if (!WriteBytesToFileAtomically(path, bytes.data(), bytes.size()))
        return false;
    // Computed again whenever it is missing: a device backup need not carry it.
    GetPlatformFolders().SetFileNoBackupFlag(path.c_str(), true);
    return true;
}

void ProceduralMaterial::WriteDiskCache(const SubstanceOutputs& outputs, const std::set<uint32_t>& cached)
{
    // kProceduralCacheWritten limits this to one successful pass per material object until the
    // flag is cleared.
    if ((m_LoadingBehavior != 4 && m_LoadingBehavior != 5) || HasFlag(kProceduralCacheWritten) ||
        HasFlag(kProceduralInputsChanged))
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> files;
    int32_t lastUsed = 0;
    // The result is ignored on purpose of starting fresh: without an info file the list stays
    // empty and a new entry is built. With one, the names already listed are kept, including those
    // of the cached textures skipped below.
    DiskCacheReadInfoFile(folder, &lastUsed, &files);
    for (const auto& [texture, record] : outputs)
    {
        if (cached.count(texture->GetPackageUID()) != 0)
            continue;
        std::string path;
        const std::string name = CacheFileName(texture);
        if (!WriteCacheFile(texture, record, path))
        {
            if (!path.empty())
                DeleteCacheFile(path);
            std::erase(files, name);
        }
        else if (std::find(files.begin(), files.end(), name) == files.end())
            files.push_back(name);
    }
    if (files.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        return;
    }
    // The list is written after the files, so it names only files whose writing has succeeded or
    // that were listed before.
    WriteEntryInfo(folder, files);
    SetFlag(kProceduralCacheWritten);
}

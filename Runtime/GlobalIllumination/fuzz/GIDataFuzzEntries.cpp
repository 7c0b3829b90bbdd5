/*
 * Turns one fuzz input into a GI file in the memory file system, has one reader or loader parse
 * it, and releases the result. The first byte picks the kind, the second is the mask for the
 * readers that take one, and the rest is the file's content. Five kinds are read directly through
 * a stream, the other two through the data store's load functions, which find the file by folder
 * and hash. The file is deleted at the end because the next input may use the same path.
 */
#include "Runtime/GlobalIllumination/fuzz/GIDataFuzzEntries.h"

#include "Runtime/GlobalIllumination/GIDataReaders.h"
#include "Runtime/GlobalIllumination/OrvexGeoStream.h"
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"
#include "Runtime/PlatformServices/Log.h"

#include <string>

namespace
{
void IgnoreGIFuzzLog(const std::string&, const std::string&, int) {}
} // namespace

int FuzzGIDataOneInput(const uint8_t* data, size_t size)
{
    // Two control bytes must be present; exactly two make an empty file.
    if (size < 2)
        return 0;
    if (GetFileSystem() == nullptr)
        CreateFileSystemRegistry();
    SetLogCallback(&IgnoreGIFuzzLog, true);
    MemoryFileSystem* memory = GetFileSystem()->MountMemoryFileSystem();
    // The remainder indexes kinds and also picks the branch below, so the table, the switch and
    // the kind tests must keep one order: a first byte of 12 gives 5, "rnt", the normal texture.
    const int kind = data[0] % 7;
    const uint32_t mask = data[1];
    const Hash128 hash;
    const std::string folder = "mem:/gifuzz";
    const char* kinds[7] = {"iws", "rsc", "taw", "rpc", "vis", "rnt", "ecm"};
    const std::string path = folder + "/" + MakeGIDataFileName(hash, kinds[kind]);
    memory->AddFileFromMemory(path.c_str(), const_cast<uint8_t*>(data + 2), size - 2, false);

    if (kind < 5)
    {
        // This scope ends the stream and then the accessor before the file is deleted below.
        FileAccessor accessor;
        if (accessor.Open(path, kFilePermissionRead, 3))
        {
            OrvexGeoStream stream(&accessor);
            switch (kind)
            {
            case 0: ReleaseGIInputWorkspace(ReadInputWorkspace(stream, mask)); break;
            case 1: ReleaseGISystemCore(ReadRadSystemCore(stream, mask)); break;
            case 2: ReleaseGIAlbedoWorkspace(ReadTextureAlbedoWorkspaceMaterialData(stream, mask)); break;
            case 3: ReleaseGIProbeSetCore(ReadRadProbeSetCore(stream, mask)); break;
            default: ReleaseGIVisibilityData(ReadPrecomputedVisibilityData(stream)); break;
            }
        }
    }
    else if (kind == 5)
    {
        RadiosityNormalTexture* texture = nullptr;
        LoadGINormalTexture(texture, folder, hash, -1);
        ReleaseGINormalTexture(texture);
    }
    else
    {
        GIChartMap* map = nullptr;
        LoadGIChartMap(map, folder, hash, -1);
        ReleaseGIChartMap(map);
    }

    FileEntryData entry(path);
    GetFileSystem()->Delete(entry, false);
    SetLogCallback(nullptr, true);
    return 0;
}

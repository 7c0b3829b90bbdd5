/*
 * Loads precomputed lighting objects from a stream into aligned memory and frees them again. Four
 * public readers share one template, ReadObject, which a constant ObjectKind table steers through
 * the version check, the raw fixed part and the block records. Blocks are allocated separately
 * from their object, so releasing goes over the records first and the object last. The visibility
 * reader stands apart: its bytes are the object itself, with no magic, version or mask. Platform
 * names come from the first block record.
 */
#include "Runtime/GlobalIllumination/GIDataReaders.h"

#include "Runtime/GlobalIllumination/OrvexGeoStream.h"

#include <new>

using namespace Enlighten;

namespace
{
constexpr uint32_t kAlways = 0xFFFFFFFFu;
constexpr const char* kBlockLabel = "block->m_Length block->GetRequiredAlignment()";
constexpr const char* kBlockFreeLabel = "block->m_DataStart";

// What differs between the four container kinds.
struct ObjectKind
{
    // Compared for equality, so a file with a higher version is refused just like one with a lower
    // version.
    uint32_t version;
    // Byte count copied straight into m_Fixed, so it must not exceed that array.
    size_t fixedSize;
    // Bounds both blockMask and the object's m_Blocks, so it may not be larger than either.
    int blockCount;
    // An entry of 0 matches no mask: a block given one would be passed over for every caller.
    uint32_t blockMask[6]; // kAlways: kept whatever the mask
    const char* allocationLabel;
    // Used on ReadObject's failure path; the matching release function passes the same text as a
    // literal.
    const char* freeLabel;
};

constexpr ObjectKind kInputWorkspaceKind = {GIKitFormat::kInputWorkspaceVersion,
                                            GIKitFormat::kInputWorkspaceFixedSize,
                                            GIKitFormat::kInputWorkspaceBlocks,
                                            {kAlways, 0x01, 0x02, 0x04, 0x08, 0x10},
                                            "InputWorkspace",
                                            "InputWorkspace inputWorkspace"};
constexpr ObjectKind kSystemCoreKind = {GIKitFormat::kRadSystemCoreVersion,
                                        GIKitFormat::kRadSystemCoreFixedSize,
                                        GIKitFormat::kRadSystemCoreBlocks,
                                        {kAlways, 0x01, 0x02, 0, 0, 0},
                                        "RadSystemCore",
                                        "RadSystemCore system"};
constexpr ObjectKind kAlbedoKind = {GIKitFormat::kAlbedoMaterialDataVersion,
                                    GIKitFormat::kAlbedoMaterialDataFixedSize,
                                    GIKitFormat::kAlbedoMaterialDataBlocks,
                                    {kAlways, 0x01, 0, 0, 0, 0},
                                    "TextureAlbedoWorkspaceMaterialData",
                                    "TextureAlbedoWorkspaceMaterialData materialData"};
// The probe set's mask bits do not follow the block order.
constexpr ObjectKind kProbeSetKind = {GIKitFormat::kRadProbeSetCoreVersion,
                                      GIKitFormat::kRadProbeSetCoreFixedSize,
                                      GIKitFormat::kRadProbeSetCoreBlocks,
                                      {0x01, 0x08, 0x02, 0x04, 0x10, 0},
                                      "RadProbeSetCore",
                                      "RadProbeSetCore probeSet"};

// True only for a complete value. The callers here drop the result and test the stream's state
// once after a group of reads, which is why their variables start at zero.
template <typename T> bool ReadValue(OrvexGeoStream& stream, T& value)
{
    return stream.Read(&value, sizeof(T), 1) == 1;
}

// Visits every record, including those of blocks that were passed over or not reached. Prepare
// must therefore have reset the records before this can run. Resetting each one after the free
// leaves no stale pointer behind.
void FreeBlocks(DataBlock* blocks, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Geo::GeoAlignedFree(blocks[i].m_DataStart, kBlockFreeLabel);
        blocks[i] = DataBlock{};
    }
}

// Zeroing covers the block records too, so a failure before any block is read leaves nothing stray
// to free. The GUID bytes at the start of m_Fixed are set to ones afterwards, since the first
// memset would wipe them.
void Prepare(InputWorkspace* object)
{
    std::memset(static_cast<void*>(object), 0, sizeof(*object));
    std::memset(object->m_Fixed, 0xFF, sizeof(Geo::GeoGuid));
}
void Prepare(TextureAlbedoWorkspaceMaterialData* object)
{
    std::memset(static_cast<void*>(object), 0, sizeof(*object));
    std::memset(object->m_Fixed, 0xFF, sizeof(Geo::GeoGuid));
}
// The block records are reset after construction, so FreeBlocks depends on this loop and not on
// what ConstructRadSystemCore leaves in them.
void Prepare(RadSystemCore* object)
{
    ConstructRadSystemCore(object);
    for (DataBlock& block : object->m_Blocks)
        block = DataBlock{};
}
void Prepare(RadProbeSetCore* object)
{
    ConstructRadProbeSetCore(object);
    for (DataBlock& block : object->m_Blocks)
        block = DataBlock{};
}

// Runs the conversion once on the fixed part alone; ReadObject runs it again when the blocks are
// in place.
template <typename T> void ConvertAfterFixedPart(T* object)
{
    ConvertEndian(kNoConversion, object);
}
// Albedo data skips the early pass and is converted once, at the end. The specialization has to
// stay ahead of the code that instantiates ReadObject for this type.
template <> void ConvertAfterFixedPart(TextureAlbedoWorkspaceMaterialData*) {}

// Gives back either a completely read object or null. Every exit after the allocation goes through
// the single test below the loop, so a new failure case should set refused or leave the stream
// failed, not return directly.
template <typename T> T* ReadObject(OrvexGeoStream& stream, uint32_t mask, const ObjectKind& kind)
{
    uint32_t magic = 0;
    uint32_t version = 0;
    ReadValue(stream, magic);
    ReadValue(stream, version);
    if (!stream.IsOk() || magic != GIKitFormat::kObjectMagic || version != kind.version)
        return nullptr;

    // On 64-bit the block records hold pointers: objects are aligned for them.
    void* memory = Geo::GeoAlignedMalloc(sizeof(T), alignof(T), kind.allocationLabel);
    if (memory == nullptr)
        return nullptr;
    T* object = static_cast<T*>(memory);
    // Must come before the reads: the clean-up path walks the block records even when the very
    // first block fails.
    Prepare(object);
    stream.Read(object->m_Fixed, kind.fixedSize, 1);
    ConvertAfterFixedPart(object);

    // Covers failures that the stream does not know about, such as a bad length or a failed
    // allocation.
    bool refused = false;
    for (int i = 0; i < kind.blockCount && !refused; ++i)
    {
        uint16_t type = 0;
        uint16_t platform = 0;
        int32_t length = 0;
        ReadValue(stream, type);
        ReadValue(stream, platform);
        ReadValue(stream, length);
        // Leaving without setting refused is enough, because the stream's state is tested again
        // after the loop.
        if (!stream.IsOk())
            break;
        // A negative length would seek backwards or allocate a wrapped size.
        if (length < 0)
        {
            refused = true;
            break;
        }
        // The equality test is needed for mask 0: 0 & 0xFFFFFFFF is 0, so the bit test alone would
        // drop a block marked kAlways. The probe set has no such entry, so mask 0 keeps none of
        // its blocks.
        const bool kept = kind.blockMask[i] == kAlways || (mask & kind.blockMask[i]) != 0;
        if (!kept)
        {
            // The position is already past the block header, so a header ending at byte 100 with
            // length 40 puts the next header at 140. The record stays as Prepare left it, without
            // the type or length from the file.
            stream.Seek(stream.Tell() + uint64_t(length));
            continue;
        }
        DataBlock& block = object->m_Blocks[i];
        block.m_Type = type;
        block.m_PlatformIndex = platform;
        block.m_Length = length;
        // Negative lengths are gone by now, so this means zero: the record keeps its type and
        // platform but owns no memory.
        if (length < 1)
            continue;
        // Nothing is allocated for content the file cannot hold.
        if (uint64_t(length) > stream.BytesLeft())
        {
            refused = true;
            break;
        }
        block.m_DataStart = Geo::GeoAlignedMalloc(size_t(length), 16, kBlockLabel);
        if (block.m_DataStart == nullptr)
        {
            refused = true;
            break;
        }
        stream.Read(block.m_DataStart, 1, size_t(length));
    }

    if (refused || !stream.IsOk())
    {
        // Blocks go first because their pointers live inside the object.
        FreeBlocks(object->m_Blocks, kind.blockCount);
        Geo::GeoAlignedFree(object, kind.freeLabel);
        return nullptr;
    }
    ConvertEndian(kNoConversion, object);
    return object;
}

// Without blocks the answer is the name of index 0. If a mask dropped the first block, the index
// comes from the reset record and not from the file.
const char* PlatformNameOfFirstBlock(const DataBlock* blocks)
{
    if (blocks == nullptr)
        return GetGIPlatformName(0);
    const int index = blocks[0].m_PlatformIndex;
    return index > 5 ? "nil" : GetGIPlatformName(index);
}
} // namespace

InputWorkspace* ReadInputWorkspace(OrvexGeoStream& stream, uint32_t mask)
{
    return ReadObject<InputWorkspace>(stream, mask, kInputWorkspaceKind);
}

RadSystemCore* ReadRadSystemCore(OrvexGeoStream& stream, uint32_t mask)
{
    return ReadObject<RadSystemCore>(stream, mask, kSystemCoreKind);
}

TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(OrvexGeoStream& stream, uint32_t mask)
{
    return ReadObject<TextureAlbedoWorkspaceMaterialData>(stream, mask, kAlbedoKind);
}

RadProbeSetCore* ReadRadProbeSetCore(OrvexGeoStream& stream, uint32_t mask)
{
    return ReadObject<RadProbeSetCore>(stream, mask, kProbeSetKind);
}

PrecomputedVisibilityData* ReadPrecomputedVisibilityData(OrvexGeoStream& stream)
{
    // Stays 0 if the read fails.
    int32_t length = 0;
    ReadValue(stream, length);
    // An empty, negative or oversize length is refused before anything is allocated.
    if (!stream.IsOk() || length < 1 || uint64_t(length) > stream.BytesLeft())
        return nullptr;
    void* bytes = Geo::GeoAlignedMalloc(size_t(length), 16, "visLength 16");
    if (bytes == nullptr)
        return nullptr;
    stream.Read(bytes, 1, size_t(length));
    if (!stream.IsOk())
    {
        Geo::GeoAlignedFree(bytes, "visibilityData");
        return nullptr;
    }
    // The buffer is used in place as the object, so one free releases everything.
    PrecomputedVisibilityData* data = static_cast<PrecomputedVisibilityData*>(bytes);
    ConvertEndian(kNoConversion, data);
    return data;
}

const char* GetGIPlatformName(int index)
{
    static constexpr const char* kNames[6] = {"ref", "sse", "nil", "ps3", "wiu", "neo"};
    // Out-of-range indices such as -1 or 6 give the same text as index 2, so "nil" alone does not
    // tell them apart.
    return index >= 0 && index <= 5 ? kNames[index] : "nil";
}

const char* GetGIObjectPlatformName(const InputWorkspace* object)
{
    return PlatformNameOfFirstBlock(object != nullptr ? object->m_Blocks : nullptr);
}

const char* GetGIObjectPlatformName(const RadSystemCore* object)
{
    return PlatformNameOfFirstBlock(object != nullptr ? object->m_Blocks : nullptr);
}

const char* GetGIObjectPlatformName(const RadProbeSetCore* object)
{
    return PlatformNameOfFirstBlock(object != nullptr ? object->m_Blocks : nullptr);
}

void ReleaseGIInputWorkspace(InputWorkspace* object)
{
    if (object == nullptr)
        return;
    // The count has to match the one in the reader's kind table, or blocks would leak or memory
    // past the records would be read.
    FreeBlocks(object->m_Blocks, GIKitFormat::kInputWorkspaceBlocks);
    Geo::GeoAlignedFree(object, "InputWorkspace inputWorkspace");
}

void ReleaseGISystemCore(RadSystemCore* object)
{
    if (object == nullptr)
        return;
    FreeBlocks(object->m_Blocks, GIKitFormat::kRadSystemCoreBlocks);
    Geo::GeoAlignedFree(object, "RadSystemCore system");
}

void ReleaseGIAlbedoWorkspace(TextureAlbedoWorkspaceMaterialData* object)
{
    if (object == nullptr)
        return;
    FreeBlocks(object->m_Blocks, GIKitFormat::kAlbedoMaterialDataBlocks);
    Geo::GeoAlignedFree(object, "TextureAlbedoWorkspaceMaterialData materialData");
}

void ReleaseGIProbeSetCore(RadProbeSetCore* object)
{
    if (object == nullptr)
        return;
    FreeBlocks(object->m_Blocks, GIKitFormat::kRadProbeSetCoreBlocks);
    Geo::GeoAlignedFree(object, "RadProbeSetCore probeSet");
}

void ReleaseGICubeMapCore(RadCubeMapCore* object)
{
    if (object == nullptr)
        return;
    FreeBlocks(object->m_Blocks, GIKitFormat::kRadCubeMapCoreBlocks);
    Geo::GeoAlignedFree(object, "RadCubeMapCore cubeMap");
}

void ReleaseGIVisibilityData(PrecomputedVisibilityData* data)
{
    // There are no separate blocks to free here.
    Geo::GeoAlignedFree(data, "visibilityData");
}

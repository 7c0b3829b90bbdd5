/*
 * Builds file images in memory as byte vectors and, in one function, puts such a vector on disk.
 * Put appends raw bytes, PutValue appends a scalar through it, and SetValue overwrites a field
 * inside bytes already there. The fixed-part helpers make input for GIKitObjectSource::fixedPart,
 * which GIKitWriteObject places between the header and the blocks. Scalars are copied in host byte
 * order, so little-endian files need a little-endian host.
 */
#include "Platform/GIKit/GIKitWriter.h"

#include <cstdio>

namespace
{
void Put(std::vector<uint8_t>& out, const void* data, size_t size)
{
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (size == 0)
        return;
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

template <typename T> void PutValue(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    Put(out, bytes, sizeof(T));
}

// Never grows the vector: offset + sizeof(T) must already lie within out.
template <typename T> void SetValue(std::vector<uint8_t>& out, size_t offset, T value)
{
    std::memcpy(out.data() + offset, &value, sizeof(T));
}
} // namespace

size_t GIKitFixedSize(GIKitObjectKind kind)
{
    switch (kind)
    {
    case GIKitObjectKind::InputWorkspace: return GIKitFormat::kInputWorkspaceFixedSize;
    case GIKitObjectKind::RadSystemCore: return GIKitFormat::kRadSystemCoreFixedSize;
    case GIKitObjectKind::AlbedoMaterialData: return GIKitFormat::kAlbedoMaterialDataFixedSize;
    case GIKitObjectKind::RadProbeSetCore: return GIKitFormat::kRadProbeSetCoreFixedSize;
    }
    // Reached only for a value outside the enum; GIKitWriteObject then writes just the 8-byte
    // header, as the block count is 0 too.
    return 0;
}

int GIKitBlockCount(GIKitObjectKind kind)
{
    switch (kind)
    {
    case GIKitObjectKind::InputWorkspace: return GIKitFormat::kInputWorkspaceBlocks;
    case GIKitObjectKind::RadSystemCore: return GIKitFormat::kRadSystemCoreBlocks;
    case GIKitObjectKind::AlbedoMaterialData: return GIKitFormat::kAlbedoMaterialDataBlocks;
    case GIKitObjectKind::RadProbeSetCore: return GIKitFormat::kRadProbeSetCoreBlocks;
    }
    return 0;
}

uint32_t GIKitVersion(GIKitObjectKind kind)
{
    switch (kind)
    {
    case GIKitObjectKind::InputWorkspace: return GIKitFormat::kInputWorkspaceVersion;
    case GIKitObjectKind::RadSystemCore: return GIKitFormat::kRadSystemCoreVersion;
    case GIKitObjectKind::AlbedoMaterialData: return GIKitFormat::kAlbedoMaterialDataVersion;
    case GIKitObjectKind::RadProbeSetCore: return GIKitFormat::kRadProbeSetCoreVersion;
    }
    return 0;
}

std::vector<uint8_t> GIKitWriteObject(const GIKitObjectSource& source)
{
    std::vector<uint8_t> out;
    PutValue<uint32_t>(out, source.magic);
    PutValue<uint32_t>(out, source.version != 0 ? source.version : GIKitVersion(source.kind));
    std::vector<uint8_t> fixed = source.fixedPart;
    // The exact size matters because the first block header must start at 8 + the fixed size.
    fixed.resize(GIKitFixedSize(source.kind), 0);
    Put(out, fixed.data(), fixed.size());
    const int count = GIKitBlockCount(source.kind);
    // The kind sets the number of blocks, so surplus entries in source.blocks are ignored.
    for (int i = 0; i < count; ++i)
    {
        const GIKitBlockSource empty;
        const GIKitBlockSource& block = size_t(i) < source.blocks.size() ? source.blocks[size_t(i)] : empty;
        PutValue<uint16_t>(out, block.type);
        PutValue<uint16_t>(out, block.platformIndex);
        // Only the length field is overridden; the content still follows in full. With 16 bytes of
        // content and length 100, the file says 100 and holds 16.
        PutValue<int32_t>(out, block.overrideLength ? block.length : int32_t(block.content.size()));
        Put(out, block.content.data(), block.content.size());
    }
    return out;
}

std::vector<uint8_t> GIKitWriteVisibility(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out;
    PutValue<int32_t>(out, int32_t(bytes.size()));
    Put(out, bytes.data(), bytes.size());
    return out;
}

// Puts the guid at offset 0 and leaves the rest zero; size must be at least sizeof(guid).
std::vector<uint8_t> GIKitGuidFixedPart(Geo::GeoGuid guid, size_t size)
{
    std::vector<uint8_t> out(size, 0);
    std::memcpy(out.data(), &guid, sizeof(guid));
    return out;
}

std::vector<uint8_t> GIKitSystemCoreFixedPart(Geo::GeoGuid guid, int32_t outputWidth, int32_t outputHeight,
                                              int32_t environmentResolution)
{
    // The buffer gets its full size first, since the SetValue calls below write in place. Bytes no
    // call touches stay zero.
    std::vector<uint8_t> out = GIKitGuidFixedPart(guid, GIKitFormat::kRadSystemCoreFixedSize);
    SetValue(out, GIKitFormat::kCoreOutputWidthOffset, outputWidth);
    SetValue(out, GIKitFormat::kCoreOutputHeightOffset, outputHeight);
    SetValue(out, GIKitFormat::kCoreEnvironmentResolutionOffset, environmentResolution);
    return out;
}

std::vector<uint8_t> GIKitProbeSetFixedPart(Geo::GeoGuid guid, int32_t probeCount, int32_t environmentResolution)
{
    std::vector<uint8_t> out = GIKitGuidFixedPart(guid, GIKitFormat::kRadProbeSetCoreFixedSize);
    SetValue(out, GIKitFormat::kProbeSetProbeCountOffset, probeCount);
    SetValue(out, GIKitFormat::kProbeSetEnvironmentResolutionOffset, environmentResolution);
    return out;
}

std::vector<uint8_t> GIKitInputSamples(const std::vector<float>& samples)
{
    std::vector<uint8_t> out;
    // No count is stored, so the block's length has to tell it: two samples of 4 floats give 32
    // bytes.
    Put(out, samples.data(), samples.size() * sizeof(float));
    return out;
}

std::vector<uint8_t> GIKitWriteNormalTexture(int32_t width, int32_t height, const std::vector<uint32_t>& texels)
{
    std::vector<uint8_t> out;
    PutValue(out, width);
    PutValue(out, height);
    // The caller must pass width * height texels, as the count is not written. A 2 x 2 texture
    // takes 8 + 16 = 24 bytes.
    Put(out, texels.data(), texels.size() * sizeof(uint32_t));
    return out;
}

std::vector<uint8_t> GIKitWriteChartMap(int32_t width, int32_t height, const std::vector<int32_t>& indices)
{
    std::vector<uint8_t> out;
    PutValue(out, width);
    PutValue(out, height);
    Put(out, indices.data(), indices.size() * sizeof(int32_t));
    return out;
}

bool GIKitWriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    // Empty input skips fwrite and counts as written, giving an empty file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered data, so a write error may show up only here. It runs after a
    // failed write too, to release the handle.
    const bool closed = std::fclose(file) == 0;
    // The rename comes last and only after a good write and close, so a failure before it leaves
    // any earlier file at path untouched.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

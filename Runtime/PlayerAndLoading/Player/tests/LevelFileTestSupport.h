#pragma once
// Player files (format 15, little-endian, no type trees) of PreloadData objects, written by hand so
// that the benchmark, which links only its own layer, can use them as well as the tests. Each
// object lists the given assets (file ID, path ID) and no dependencies; path IDs are 1, 2, ...

#include "Runtime/PlatformServices/Files/FileSystemUtility.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace LevelFileTestSupport
{
constexpr int32_t kPreloadDataClassID = 150;

template <class T> void Append(std::vector<uint8_t>& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

inline void PutBig(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

using AssetList = std::vector<std::pair<int32_t, int64_t>>; // file ID, path ID

// The stored form: empty name, the asset references, no dependencies.
inline std::vector<uint8_t> PreloadDataBytes(const AssetList& assets)
{
    std::vector<uint8_t> bytes;
    Append<int32_t>(bytes, 0);
    Append<int32_t>(bytes, int32_t(assets.size()));
    for (const auto& asset : assets)
    {
        Append<int32_t>(bytes, asset.first);
        Append<int64_t>(bytes, asset.second);
    }
    Append<int32_t>(bytes, 0);
    return bytes;
}

// One object per entry; references stay inside the file (file ID 0).
inline std::vector<uint8_t> MakeFileBytes(const std::vector<AssetList>& objects)
{
    std::vector<std::vector<uint8_t>> data;
    for (const AssetList& assets : objects)
        data.push_back(PreloadDataBytes(assets));

    const char version[] = "5.0.2f1";
    std::vector<uint8_t> metadata(sizeof(version));
    std::memcpy(metadata.data(), version, sizeof(version));
    Append<int32_t>(metadata, 9);
    metadata.push_back(0); // no trees
    Append<int32_t>(metadata, 1);
    Append<int32_t>(metadata, kPreloadDataClassID);
    metadata.resize(metadata.size() + 16, 0); // type hash
    Append<int32_t>(metadata, int32_t(objects.size()));
    uint32_t offset = 0;
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < data.size(); ++i)
    {
        metadata.resize((metadata.size() + 3) & ~size_t(3), 0);
        Append<int64_t>(metadata, int64_t(i) + 1);
        Append<uint32_t>(metadata, offset);
        Append<uint32_t>(metadata, uint32_t(data[i].size()));
        Append<int32_t>(metadata, kPreloadDataClassID);
        Append<int16_t>(metadata, int16_t(kPreloadDataClassID));
        Append<int16_t>(metadata, -1);
        metadata.push_back(0);
        offsets.push_back(offset);
        offset = (offset + uint32_t(data[i].size()) + 7) & ~uint32_t(7);
    }
    Append<int32_t>(metadata, 0); // script type references
    Append<int32_t>(metadata, 0); // external references
    metadata.push_back(0); // trailing text

    const size_t dataOffset = (20 + metadata.size() + 7) & ~size_t(7);
    std::vector<uint8_t> bytes(dataOffset + offset, 0);
    PutBig(bytes, 0, uint32_t(metadata.size()));
    PutBig(bytes, 4, uint32_t(bytes.size()));
    PutBig(bytes, 8, 15);
    PutBig(bytes, 12, uint32_t(dataOffset));
    std::memcpy(bytes.data() + 20, metadata.data(), metadata.size());
    for (size_t i = 0; i < data.size(); ++i)
        std::memcpy(bytes.data() + dataOffset + offsets[i], data[i].data(), data[i].size());
    return bytes;
}

inline bool WriteLevelFile(const std::string& fullPath, const std::vector<AssetList>& objects)
{
    const std::vector<uint8_t> bytes = MakeFileBytes(objects);
    return WriteBytesToFile(bytes.data(), bytes.size(), fullPath);
}
} // namespace LevelFileTestSupport

/*
 * Turns a parsed JSON source into a list of in-memory files, each a path with its bytes, and
 * writes nothing to disk itself. The entry point checks the outer object, then passes each system
 * or probe set to its own maker, which validates the whole entry before it adds a file. An entry's
 * hash names its files, while its guid goes into file contents. All makers append to one shared
 * list, so files from earlier entries stay in it when a later entry fails.
 */
#include "PlayerData/Builder/Internal/GIDataMaking.h"

#include "Platform/GIKit/GIKitWriter.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/PlatformServices/Hash128.h"

#include <cmath>

namespace
{
// Two digits make one byte, so the length must be exactly 32 before HexToBytes is asked to fill
// the 16 bytes of out. A missing member arrives as null and gets the same message as a malformed
// one.
bool ReadHex16(const JsonValue* value, const char* what, uint8_t out[16], std::string& why)
{
    if (value == nullptr || !value->IsString() || value->AsString().size() != 32 ||
        !HexToBytes(value->AsString().c_str(), 16, out))
    {
        why = std::string("\"") + what + "\" must be 32 hexadecimal digits";
        return false;
    }
    return true;
}

// An absent member succeeds with the fallback; a member of another type fails and leaves out as it
// was. The caller words the error, since this function has no why.
bool ReadNumber(const JsonValue* value, double fallback, double& out)
{
    if (value == nullptr)
    {
        out = fallback;
        return true;
    }
    if (!value->IsNumber())
        return false;
    out = value->AsDouble();
    return true;
}

bool IsPlainName(const std::string& name)
{
    // The explicit length 3 keeps the NUL in the set of refused characters; without it the literal
    // would end before the NUL. A name that passes is a single path component, so "level1" gives
    // the folder "GI/level1/".
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Takes the content by value, so a caller can pass a temporary, which is moved, or the shared guid
// bytes, which are copied and stay usable for the next block.
GIKitBlockSource Block(uint16_t type, std::vector<uint8_t> content)
{
    GIKitBlockSource block;
    block.type = type;
    block.platformIndex = 5;
    block.content = std::move(content);
    return block;
}

bool MakeSystem(const JsonValue& system, const std::string& folder,
                std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& why)
{
    Hash128 hash;
    Geo::GeoGuid guid;
    if (!system.IsObject() || !ReadHex16(system.Find("hash"), "hash", hash.hashData.bytes, why) ||
        !ReadHex16(system.Find("guid"), "guid", reinterpret_cast<uint8_t*>(&guid), why))
    {
        // ReadHex16 has already explained a bad hash or guid; why is still empty only when the
        // entry is not an object. This relies on the caller passing in an empty why.
        if (why.empty())
            why = "a system is an object";
        return false;
    }
    // Both sides must be whole numbers before they are read as such, and the product is limited
    // too: 256 by 256 is exactly 65536 and passes, 257 by 256 is 65792 and fails.
    const JsonValue* size = system.Find("outputSize");
    if (size == nullptr || !size->IsArray() || size->Size() != 2 || !(*size)[0].IsInteger() ||
        !(*size)[1].IsInteger() || (*size)[0].AsInt64() < 1 || (*size)[1].AsInt64() < 1 ||
        (*size)[0].AsInt64() * (*size)[1].AsInt64() > 65536)
    {
        why = "\"outputSize\" must be two whole numbers of at least 1 (at most 65536 texels)";
        return false;
    }
    const int32_t width = int32_t((*size)[0].AsInt64());
    const int32_t height = int32_t((*size)[1].AsInt64());
    double albedo = 1.0;
    double texelSize = 1.0;
    if (!ReadNumber(system.Find("albedo"), 1.0, albedo) || !ReadNumber(system.Find("texelSize"), 1.0, texelSize))
    {
        why = "\"albedo\" and \"texelSize\" are numbers";
        return false;
    }
    // These defaults hold when the member is absent, because the loop below overwrites an array
    // only after all three of its numbers have been checked.
    double origin[3] = {0.0, 0.0, 0.0};
    double normal[3] = {0.0, 1.0, 0.0};
    for (const auto& [member, out] : {std::pair<const char*, double*>{"origin", origin}, {"normal", normal}})
        if (const JsonValue* at = system.Find(member))
        {
            if (!at->IsArray() || at->Size() != 3 || !(*at)[0].IsNumber() || !(*at)[1].IsNumber() ||
                !(*at)[2].IsNumber())
            {
                why = std::string("\"") + member + "\" must be three numbers";
                return false;
            }
            for (int i = 0; i < 3; ++i)
                out[i] = (*at)[size_t(i)].AsDouble();
        }
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // Written as a negated comparison so that a NaN length is refused as well. The length divides
    // the normal further down, so it must be finite and clear of zero; a normal of (0, 2, 0) has
    // length 2 and is stored as (0, 1, 0).
    if (!(length > 1e-6) || !std::isfinite(length))
    {
        why = "\"normal\" must not be zero";
        return false;
    }

    // Eight floats per texel: position, albedo, unit normal and a zero. Rows run along z with x
    // changing fastest.
    std::vector<float> samples;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // The half step puts the sample at the texel's centre: with origin 0 and texelSize 2,
            // the texels x = 0 and x = 1 lie at 1 and 3. The y coordinate is the same for the
            // whole grid.
            samples.push_back(float(origin[0] + (x + 0.5) * texelSize));
            samples.push_back(float(origin[1]));
            samples.push_back(float(origin[2] + (y + 0.5) * texelSize));
            samples.push_back(float(albedo));
            for (int i = 0; i < 3; ++i)
                samples.push_back(float(normal[i] / length));
            samples.push_back(0.0f);
        }
    // The guid's raw bytes serve as block content in several of the files below, so those files
    // carry the same identity.
    const std::vector<uint8_t> guidBytes(reinterpret_cast<const uint8_t*>(&guid),
                                         reinterpret_cast<const uint8_t*>(&guid) + sizeof(guid));

    GIKitObjectSource iws;
    iws.kind = GIKitObjectKind::InputWorkspace;
    iws.fixedPart = GIKitGuidFixedPart(guid, GIKitFormat::kInputWorkspaceFixedSize);
    // Blocks are placed by index, so the array gets its full size first; index 1 is not assigned
    // and keeps its default entry.
    iws.blocks.resize(GIKitFormat::kInputWorkspaceBlocks);
    iws.blocks[0] = Block(GIKitFormat::kTypeInputWorkspacePrecomp, guidBytes);
    iws.blocks[2] = Block(GIKitFormat::kTypeProjectedPointData, {});
    iws.blocks[3] = Block(GIKitFormat::kTypeSurfaceSamples, GIKitInputSamples(samples));
    files.emplace_back(folder + MakeGIDataFileName(hash, "iws.neo"), GIKitWriteObject(iws));

    files.emplace_back(folder + MakeGIDataFileName(hash, "vis"), GIKitWriteVisibility(guidBytes));

    GIKitObjectSource rsc;
    rsc.kind = GIKitObjectKind::RadSystemCore;
    rsc.fixedPart = GIKitSystemCoreFixedPart(guid, width, height, 8);
    rsc.blocks.resize(GIKitFormat::kRadSystemCoreBlocks);
    rsc.blocks[0] = Block(GIKitFormat::kTypeRadiosityPrecomp, guidBytes);
    files.emplace_back(folder + MakeGIDataFileName(hash, "rsc.neo"), GIKitWriteObject(rsc));

    GIKitObjectSource taw;
    taw.kind = GIKitObjectKind::AlbedoMaterialData;
    taw.fixedPart = GIKitGuidFixedPart(guid, GIKitFormat::kAlbedoMaterialDataFixedSize);
    taw.blocks = {Block(GIKitFormat::kTypeMaterialRuns, {0, 0, 0, 0}), Block(GIKitFormat::kTypeMaterialGuids, guidBytes)};
    files.emplace_back(folder + MakeGIDataFileName(hash, "taw"), GIKitWriteObject(taw));

    // Normals straight up (0.5, 1, 0.5 as bytes), every texel in chart 0.
    files.emplace_back(folder + MakeGIDataFileName(hash, "rnt"),
                       GIKitWriteNormalTexture(width, height, std::vector<uint32_t>(size_t(width * height), 0xFF80FF80u)));
    // One entry per texel, so the map has the same width and height as the normal texture and the
    // system core above.
    files.emplace_back(folder + MakeGIDataFileName(hash, "ecm"),
                       GIKitWriteChartMap(width, height, std::vector<int32_t>(size_t(width * height), 0)));
    return true;
}

bool MakeProbeSet(const JsonValue& probeSet, const std::string& folder,
                  std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& why)
{
    Hash128 hash;
    Geo::GeoGuid guid;
    if (!probeSet.IsObject() || !ReadHex16(probeSet.Find("hash"), "hash", hash.hashData.bytes, why) ||
        !ReadHex16(probeSet.Find("guid"), "guid", reinterpret_cast<uint8_t*>(&guid), why))
    {
        if (why.empty())
            why = "a probe set is an object";
        return false;
    }
    const JsonValue* probes = probeSet.Find("probes");
    if (probes == nullptr || !probes->IsInteger() || probes->AsInt64() < 1 || probes->AsInt64() > 65536)
    {
        why = "\"probes\" must be a whole number from 1 to 65536";
        return false;
    }
    GIKitObjectSource rpc;
    rpc.kind = GIKitObjectKind::RadProbeSetCore;
    // The probe count goes into the fixed part alone; the blocks below are the same for every
    // probe set.
    rpc.fixedPart = GIKitProbeSetFixedPart(guid, int32_t(probes->AsInt64()), 8);
    rpc.blocks = {Block(GIKitFormat::kTypeProbeSetPrecomp, {1}), Block(GIKitFormat::kTypeEntireProbeSetPrecomp, {2}),
                  Block(17, {3}), Block(19, {4}), Block(0, {})};
    files.emplace_back(folder + MakeGIDataFileName(hash, "rpc.neo"), GIKitWriteObject(rpc));
    return true;
}
} // namespace

bool MakeGIDataFiles(const JsonValue& giData, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                     std::string& why)
{
    if (!giData.IsObject())
    {
        why = "\"giData\" is an object";
        return false;
    }
    // Refusing unknown members makes a misspelt list name an error; otherwise the list would look
    // absent and be skipped without a word.
    for (const auto& member : giData.Members())
        if (member.first != "level" && member.first != "systems" && member.first != "probeSets")
        {
            why = "\"giData\": unknown member \"" + member.first + "\"";
            return false;
        }
    const JsonValue* level = giData.Find("level");
    if (level == nullptr || !level->IsString() || !IsPlainName(level->AsString()))
    {
        why = "\"giData\": \"level\" must be a plain file name";
        return false;
    }
    const std::string folder = "GI/" + level->AsString() + "/";
    // Systems come before probe sets in the output whatever their order in the source. Both lists
    // are optional, so a source with just a level succeeds and adds no files.
    for (const char* listName : {"systems", "probeSets"})
    {
        const JsonValue* list = giData.Find(listName);
        if (list == nullptr)
            continue;
        if (!list->IsArray())
        {
            why = std::string("\"giData\": \"") + listName + "\" is an array";
            return false;
        }
        const bool systems = std::string(listName) == "systems";
        for (size_t i = 0; i < list->Size(); ++i)
        {
            // A fresh text for each entry, which the makers need in order to tell whether a reason
            // has been set.
            std::string itemWhy;
            const bool made = systems ? MakeSystem((*list)[i], folder, files, itemWhy)
                                      : MakeProbeSet((*list)[i], folder, files, itemWhy);
            if (!made)
            {
                why = std::string("\"giData\" ") + listName + "[" + std::to_string(i) + "] (" + (*list)[i].Where() +
                      "): " + itemWhy;
                return false;
            }
        }
    }
    return true;
}

#pragma once
// What the terrain tests share: the classes registered once with a probe component that records
// "OnTerrainChanged", a recording device, terrain data made and destroyed, textures of one colour,
// the log's lines, an event list that orders what the asset does, a physics module that keeps the
// height field's description, and the asset's transfer round trips.

#include "Runtime/MeshRendering/PhysicsHeightField.h"
#include "Runtime/MeshRendering/tests/NullPhysicsModule.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/TerrainSystem/TerrainData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class Texture2D;

namespace TerrainTest
{
// Everything the asset and the probes did, in order ("message <object> <flags>", "rebuild <name>").
std::vector<std::string>& Events();
// The log's lines since the last clear (the environment captures them all).
std::vector<std::string>& LogLines();
size_t CountLog(const std::string& part);
void ClearLog();

void EnsureClasses();

class TerrainUserProbe : public Component
{
    ORVEX_OBJECT_CLASS(TerrainUserProbe, Component, 289, false)
public:
    TerrainUserProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
};

// Terrain data produced for a test; destroyed (PrepareForDestroy first) with the holder.
class TerrainHolder
{
public:
    TerrainHolder();
    ~TerrainHolder();
    TerrainHolder(const TerrainHolder&) = delete;
    TerrainHolder& operator=(const TerrainHolder&) = delete;
    TerrainData* operator->() const { return m_Data; }
    TerrainData& operator*() const { return *m_Data; }
    TerrainData* Get() const { return m_Data; }

private:
    TerrainData* m_Data;
};

// A terrain of (16 << levels) + 1 samples a side, every sample the value, its pyramid's errors
// and heights filled so that it passes the load check.
void FillFlatHeightmap(Heightmap& map, int levels, int16_t sample, const Vector3f& scale);

// A readable RGBA32 texture, every texel the colour; the caller destroys it (DestroyTexture).
Texture2D* MakeSolidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool mips = true);
void DestroyObject(Object* object);

// The stream bytes of the asset, native or swapped, and their read back.
std::vector<uint8_t> WriteTerrain(TerrainData& data, bool swapped);
size_t ReadTerrain(TerrainData& data, const std::vector<uint8_t>& bytes, bool swapped);
void MakeTypeTree(TerrainData& data, TypeTree& tree);
void SafeReadTerrain(TerrainData& data, const std::vector<uint8_t>& bytes, const TypeTree& tree);

// A height field the recording module made: it keeps its description and sample copy.
struct RecordedHeightField : PhysicsHeightField
{
    PhysicsHeightFieldDesc desc;
    std::vector<uint32_t> samples;
    void Release() override;
};

// Installed for one scope; answers recorded height fields.
class RecordingPhysicsModule : public NullPhysicsModule
{
public:
    RecordingPhysicsModule();
    ~RecordingPhysicsModule() override;
    PhysicsHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) override;
    std::vector<RecordedHeightField*> made;
    int released = 0;

private:
    IPhysics* m_Previous;
};

// A collider link that logs "rebuild <name>" and whether a height field existed then.
class RecordingColliderLink : public HeightmapColliderLink
{
public:
    explicit RecordingColliderLink(std::string name) : m_Name(std::move(name)) {}
    ~RecordingColliderLink() override = default;
    void RebuildShape(int argument) override;
    int rebuilds = 0;
    bool sawHeightField = false;
    // While rebuilding: leave the list and join it again.
    bool relinkWhileRebuilding = false;

private:
    std::string m_Name;
};
} // namespace TerrainTest

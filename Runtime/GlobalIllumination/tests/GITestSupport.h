#pragma once
// Fixtures of the GI tests: a scene with its own render and lightmap settings and lights on
// active game objects, a recording log, a kit allocator that counts live blocks, and a folder of
// GI files on the local disk or in a memory file system.

#include "Platform/GIKit/GIKit.h"
#include "Platform/GIKit/GIKitWriter.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/PlatformServices/Hash128.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

class GameObject;
class LightmapSettings;
class RenderSettings;

void EnsureGITestClasses();

// Errors logged while the capture lives.
class GILogCapture
{
public:
    GILogCapture();
    ~GILogCapture();
    const std::vector<std::string>& Errors() const;
};

// The kit's allocator while it lives: counts live blocks and remembers the labels used.
class GICountingAllocator : public Geo::IGeoMemoryAllocator
{
public:
    GICountingAllocator();
    ~GICountingAllocator() override;
    void* Allocate(size_t size, size_t alignment, const char* label) override;
    void Free(void* block, const char* label) override;
    int LiveBlocks() const { return m_Live; }
    int Allocations() const { return m_Allocations; }
    std::vector<std::string> allocationLabels;
    std::vector<std::string> freeLabels;

private:
    Geo::AnsiAllocator m_Inner;
    Geo::IGeoMemoryAllocator* m_Previous;
    int m_Live = 0;
    int m_Allocations = 0;
};

class GISceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Light& MakeLight(int type, const char* name = "GI Light");

    RenderSettings* m_RenderSettings = nullptr;
    LightmapSettings* m_LightmapSettings = nullptr;
    Object* m_SavedRender = nullptr;
    Object* m_SavedLightmap = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

Hash128 GITestHash(uint64_t first, uint64_t second);

// A fresh folder under the system's temporary folder, removed with everything in it.
class GITempFolder
{
public:
    GITempFolder();
    ~GITempFolder();
    const std::string& Path() const { return m_Path; }
    // Writes bytes to folder/relative, making its directories.
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_Path;
};

// Writes a whole system's files (iws, vis, rsc, taw, rnt, ecm) for the hash into the folder.
void WriteGISystemFiles(const GITempFolder& folder, const std::string& relativeFolder, const Hash128& hash,
                        Geo::GeoGuid guid);

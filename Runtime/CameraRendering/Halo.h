#pragma once
// Halos: soft camera-facing glows around points, sized in world units. `Halo` components (class
// 122) and lights place theirs in the level's HaloManager (class 127, level manager 20), which is
// a queue renderable at queue 3000 and draws every halo the current camera sees as one triangle
// strip in one draw call. The manager is also the halo interface lights reach it through, from its
// after-load until it is destroyed. HaloLayer (125) is kept for old scenes and does nothing.
// Main thread only.

#include "Runtime/GraphicsResources/Renderers/QueueRenderable.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/SceneLighting/LightManagers.h"

#include <cstdint>
#include <vector>

class Material;

struct HaloRecord
{
    Vector3f position;
    ColorRGBA32 color;
    float size;
    int32_t handle;
    uint32_t layerMask;
};

struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "halos stream 24-byte vertices");

// 3120 halos of 21 vertices stay within 16-bit vertex counts.
constexpr int kMaxHalos = 3120;
constexpr int kHaloVertexCount = 21;

// Writes the strip for the halos the culling mask shows and that are far enough in front of the
// camera; answers how many halos were written (21 vertices each).
int WriteHaloVertices(const HaloRecord* records, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                      bool linearColorSpace, HaloVertex* out);

// How many of the records one render draws.
inline int HaloDrawCount(size_t records)
{
    return records < size_t(kMaxHalos) ? int(records) : kMaxHalos;
}

class HaloManager : public LevelGameManager, public RenderManagerQueueRenderable, public IHaloManager
{
    ORVEX_OBJECT_CLASS(HaloManager, LevelGameManager, 127, false)
public:
    static constexpr int32_t kRenderQueue = 3000;

    HaloManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~HaloManager() override;

    void AfterLoad(int mode) override;
    void PrepareForDestroy() override;

    int AddHalo() override;
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask) override;
    void RemoveHalo(int handle) override;

    void RenderHalos(CullResults& results, GlobalShaderState& passContext);
    void RenderQueueRenderable(CullResults& results, GlobalShaderState& passContext) override
    {
        RenderHalos(results, passContext);
    }

    const std::vector<HaloRecord>& GetRecords() const { return m_Halos; }

private:
    std::vector<HaloRecord> m_Halos;
    bool m_Registered = false;
};

// The level's manager, or null.
HaloManager* GetHaloManager();
// "Hidden/Internal-Halo" through the script mapper, made on first use; null without the shader.
Material* GetHaloMaterial();

class Halo : public Behaviour
{
    ORVEX_OBJECT_CLASS(Halo, Behaviour, 122, false)
    ORVEX_DECLARE_TRANSFER
public:
    Halo(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Halo() override;

    static void InitializeClass();

    void Reset() override;
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void UpdateHaloRecord();

    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; UpdateHaloRecord(); }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; UpdateHaloRecord(); }
    int GetHandle() const { return m_Handle; }

private:
    ColorRGBA32 m_Color{128, 128, 128, 255};
    float m_Size = 5.0f;
    int m_Handle = 0;
};

class HaloLayer : public Behaviour
{
    ORVEX_OBJECT_CLASS(HaloLayer, Behaviour, 125, false)
public:
    HaloLayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~HaloLayer() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

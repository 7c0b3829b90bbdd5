#pragma once
// The GI debug view: the realtime GI texture of one system in a corner of the screen, with the
// selected renderer's UV charts over it and its bounds in the scene. One view for the process
// (the GI module makes it); cameras draw it after rendering through their after-render hook.
// Nothing in the engine selects a renderer, so with its defaults the view draws nothing.
// Main thread only.

#include "Platform/GIKit/GIKit.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/Math/AABB.h"

#include <cstdint>
#include <vector>

class Material;
class Object;
class Texture2D;

// A renderer (a MeshRenderer or a Terrain, null when it does not resolve) and its system.
struct GIDebugRendererEntry
{
    Object* renderer;
    Geo::GeoGuid systemGuid;
};

// The quad size in pixels (b high, c wide) of a texture W x H at size factor f in a window.
void ComputeGIDebugQuadSize(int textureWidth, int textureHeight, float factor, float windowWidth, float windowHeight,
                            int& outHeight, int& outWidth);

class GIDebugView
{
public:
    GIDebugView();
    ~GIDebugView();
    GIDebugView(const GIDebugView&) = delete;
    GIDebugView& operator=(const GIDebugView&) = delete;

    void Draw();
    void SelectSystem(int step);
    void UpdateTexture();
    static void CollectGIDebugRenderers(std::vector<GIDebugRendererEntry>& out);

    void DrawGIDebugTextureQuads(Texture2D& texture, Object& renderer, int mode, float factor);
    void DrawGIDebugBounds(const AABB& box);
    void DrawRendererUV1Charts(int mode, Object& renderer);
    void DrawTerrainUV1Charts(int mode, Object& terrain);

    // Switches nothing in the engine sets (tests and tools). The instance ID of a MeshRenderer or
    // a Terrain, 0 for none.
    void SetRenderer(int32_t instanceID) { m_Renderer = instanceID; }
    void SetMode(int mode) { m_Mode = mode; }
    void SetAutoCycle(bool on) { m_AutoCycle = on; }
    void SetPaused(bool paused) { m_Paused = paused; }
    // The clock of the automatic stepping (null: the time since start-up).
    using Clock = double (*)();
    void SetClock(Clock clock) { m_Clock = clock; }

    int32_t GetRendererInstanceID() const { return m_Renderer; }
    int32_t GetSelectedIndex() const { return m_SelectedIndex; }
    Geo::GeoGuid GetSystemGuid() const { return m_SystemGuid; }
    Texture2D* GetTexture() const { return m_Texture; }
    int GetDrawCount() const { return m_DrawCount; }
    // The last frame's viewports (x, y, width, height): the frame, then the texture quad.
    const int32_t* GetFrameViewport() const { return m_FrameViewport; }
    const int32_t* GetTextureViewport() const { return m_TextureViewport; }

private:
    Material* DebugMaterial(int which);
    void SetLightmapSTProperties(const float st[4]);
    void DrawUnitQuad(Material& material);
    void DrawChartsOf(Object& object, const float st[4], int mode);

    int32_t m_Renderer = 0;
    int32_t m_Mode = 3;
    Geo::GeoGuid m_SystemGuid{0, 0};
    Hash128 m_TextureHash;
    Texture2D* m_Texture = nullptr;
    int32_t m_TextureInstanceID = 0;
    int32_t m_FilterMode = 0;
    bool m_AutoCycle = false;
    bool m_Paused = false;
    int32_t m_SelectedIndex = 0;
    float m_Interval = 2.0f;
    double m_NextStepTime = 0.0;
    Clock m_Clock = nullptr;
    Material* m_Materials[3] = {nullptr, nullptr, nullptr};
    int32_t m_MaterialInstanceIDs[3] = {0, 0, 0};
    bool m_MaterialTried[3] = {false, false, false};
    int m_DrawCount = 0;
    int32_t m_FrameViewport[4] = {0, 0, 0, 0};
    int32_t m_TextureViewport[4] = {0, 0, 0, 0};
};

bool HasGIDebugView();
GIDebugView* GetGIDebugView();
void CreateGIDebugView();
void DestroyGIDebugView();

#pragma once
// RenderLoop: a camera's own render-loop object, made with the camera and freed with it. A run
// turns the culled visible renderers into render objects (one per renderer and material slot),
// splits them by queue into the opaque list (queues up to 2500) and the transparent list, and
// draws each through the path's loop (vertex-lit, forward, or the deferred lighting and shading
// loops); the skybox sits between the two, and the camera's image effects run after the opaque and
// the transparent lists. The loop also keeps the table of built-in render textures the loops fill.
// Main thread only.

#include "Runtime/CameraRendering/RenderObjectList.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class Camera;
class ImageFilters;
class Shader;
class RenderTexture;
class ShadowMapCache;
struct CullResults;
struct ShadowCullData;

// Indices of the built-in render texture table.
enum BuiltinRenderTextureType : int
{
    kBuiltinRTCurrentActive = 1,
    kBuiltinRTCameraTarget = 2,
    kBuiltinRTDepthNormals = 4,
    kBuiltinRTDeferredDepth = 5,
    kBuiltinRTBasePassDepth = 6,
    kBuiltinRTNormalsSpecular = 7,
    kBuiltinRTLightBuffer = 8,
    kBuiltinRTGBuffer0 = 10,
    kBuiltinRTGBuffer3 = 13,
    kBuiltinRTCount = 14,
};

// The queue scale split between the two lists.
constexpr int32_t kOpaqueQueueRangeEnd = 2501;
constexpr int32_t kQueueRangeEnd = 5000;
// Queues above this go to the transparent list.
constexpr int32_t kLastOpaqueQueue = 2500;

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Renders the culled scene with the given path (the results' rendering path) and the camera's
    // shadow map cache.
    void Run(int32_t renderingPath, CullResults& results, ShadowMapCache* shadowMapCache);
    // Copies the camera's matrices, render rectangle, position and sort mode, empties both lists
    // and clears the built-in texture table.
    void Prepare();
    // Fills both lists from the results' visible nodes (after Prepare).
    void BuildRenderObjectLists(CullResults& results);
    // What a deferred loop handed back, drawn with the forward loop (path 3 without fog), then the
    // depth textures completed from it; nothing for an empty list. Defined in
    // RenderDeferredLeftovers.cpp.
    void RenderDeferredLeftovers(int32_t renderingPath, CullResults& results, bool linear, bool depthTextureReady,
                                 RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                 RenderObjectList& leftovers);

    // Type 1 answers the device's active render texture; the others the table.
    RenderTexture* GetBuiltinRenderTexture(int type) const;
    void SetBuiltinRenderTexture(int type, RenderTexture* texture);
    // Every entry back to the temporary pool, the table cleared (the camera's end of frame).
    void ReleaseBuiltinRenderTextures();

    // The camera's image-effect chain (opaque-only and final lists with their temporaries).
    ImageFilters& GetImageFilters() const { return *m_ImageFilters; }

    Camera& GetCamera() const { return m_Camera; }
    // Valid during Run only.
    CullResults* GetCullResults() const { return m_CullResults; }
    ShadowCullData* GetShadowCullData() const { return m_ShadowCullData; }
    ShadowMapCache* GetShadowMapCache() const { return m_ShadowMapCache; }
    const Matrix4x4f& GetWorldToCameraMatrix() const { return m_WorldToCamera; }
    // Pixels: the whole intermediate target while the camera renders into one, else its pixel rect.
    const Rectf& GetRenderRect() const { return m_RenderRect; }
    const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
    bool GetSortByViewDepth() const { return m_SortByViewDepth; }
    // [start, end): [0, 2501) while the opaque list draws, [2501, 5000) for the transparent one.
    int32_t GetQueueRangeStart() const { return m_QueueRangeStart; }
    int32_t GetQueueRangeEnd() const { return m_QueueRangeEnd; }
    void SetQueueRange(int32_t start, int32_t end)
    {
        m_QueueRangeStart = start;
        m_QueueRangeEnd = end;
    }
    RenderObjectList& GetOpaqueObjects() { return m_OpaqueObjects; }
    RenderObjectList& GetTransparentObjects() { return m_TransparentObjects; }

private:
    Camera& m_Camera;
    CullResults* m_CullResults = nullptr;
    ShadowCullData* m_ShadowCullData = nullptr;
    ShadowMapCache* m_ShadowMapCache = nullptr;
    Matrix4x4f m_WorldToCamera;
    Rectf m_RenderRect;
    Vector3f m_CameraPosition{0.0f, 0.0f, 0.0f};
    bool m_SortByViewDepth = false;
    int32_t m_QueueRangeStart = 0;
    int32_t m_QueueRangeEnd = kQueueRangeEnd;
    RenderObjectList m_OpaqueObjects;
    RenderObjectList m_TransparentObjects;
    RenderTexture* m_BuiltinTextures[kBuiltinRTCount] = {};
    ImageFilters* m_ImageFilters = nullptr;
};

// The replacement subshader for a material's shader and a tag (-1: every object takes subshader 0);
// false when the object is left out (its shader has no value for the tag, or no subshader has it).
bool FindReplacementSubShader(const Shader& replacement, int32_t tagID, const Shader& shader, int& outIndex);

#pragma once
// What the two deferred loops share: the stencil bits their base passes write and their light
// passes test, the light-layer stencil table, the depth copy on OpenGL ES 3, the leftovers' depth,
// the depth-normals texture and the light rendering (light volumes, stencil marking, shadows).
// The loops themselves are DeferredLightingLoop.h (path 2) and DeferredShadingLoop.h (path 3).
// Main thread only.

#include "Runtime/CameraRendering/RenderObjectList.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Light;
class Material;
class Mesh;
class RenderLoop;
class RenderTexture;
struct ActiveLight;
struct ActiveLights;
class AABB;

// The stencil value a deferred base pass writes per pixel.
enum DeferredStencilBits : uint32_t
{
    // A deferred object covers the pixel.
    kDeferredStencilObject = 0x80,
    // Neither lightmapped nor lit by light probes.
    kDeferredStencilRealtimeLit = 0x40,
    // Wholly beyond the shadow distance.
    kDeferredStencilFar = 0x20,
    // The light passes' scratch bit (volume marking); base passes never write it.
    kDeferredStencilScratch = 0x10,
    // Bits 0-3: the light-layer bits.
    kDeferredStencilLayerBits = 0x0f,
};

// Which layers the enabled lights leave out, and the stencil bit each of the first four got.
struct LightLayerStencilTable
{
    uint32_t excludedLayerMask = 0;
    // Indexed by layer: 0-3, or -1.
    int32_t layerStencilBit[32];
    int32_t excludedLayerCount = 0;
};

// The first four excluded layers in ascending order get bits 3, 2, 1, 0; the rest are counted only.
void BuildLightLayerStencilTable(LightLayerStencilTable& table, uint32_t excludedLayerMask);

// The shadow receivers' world box; starts empty (+infinity, -infinity).
struct DeferredReceiverBounds
{
    Vector3f min;
    Vector3f max;

    DeferredReceiverBounds() { Reset(); }
    void Reset();
    void Grow(const AABB& box);
    bool IsEmpty() const;
};

// The light buffer's and the lighting target's built-in property names.
constexpr int kDeferredGBufferCount = 4;

namespace DeferredRenderLoop
{
// The complement of the AND of the culling masks of the enabled lights (masks of 0 not counted);
// 0 without lights.
uint32_t GetLightExcludedLayers();
// The stencil bits of the layers the light leaves out; 0 for a light that sees every layer.
uint32_t GetLightLayerStencilMask(const Light& light, const LightLayerStencilTable& table);
// The base-pass stencil value of an object (before the pass's own reference is ORed in).
uint32_t ComputeObjectStencilRef(bool lightProbeLit, uint16_t staticLightmapIndex, bool nearShadows,
                                 int layer, const LightLayerStencilTable& table);
// The object's bounds reach within the shadow distance along the view axis.
bool IsWithinShadowDistance(const RenderObjectData& object, const Matrix4x4f& worldToCamera,
                            float shadowDistance);
// 2 for area lights; 0 when not actually lightmapped; else 1 for lightmapping mode 1, else 2.
int GetLightmappingClass(const Light& light);

// OpenGL ES 3 only: "Deferred Depth" made and the current depth copied into it (type 5).
void CreateDepthBuffer(GfxDevice& device, RenderLoop& loop, int depthFormat, RenderTexture*& depthTexture,
                       TextureID& depthTextureID, bool& depthTextureReady);
// The depth of the leftovers that receive shadows and cast them (every leftover with allObjects).
void RenderLeftoverDepth(RenderLoop& loop, RenderTexture* cameraTarget, RenderObjectList* leftovers,
                         RenderSurfaceHandle color, RenderSurfaceHandle depth, int width, int height,
                         bool allObjects);

// Light volume meshes, in this order.
enum LightVolumeMesh : int
{
    kLightVolumeIcosahedron = 0,
    kLightVolumeIcosphere = 1,
    kLightVolumePyramid = 2,
    kLightVolumeMeshCount = 3,
};
// Asks the built-in resources again for every mesh whose reference no longer resolves.
void LoadLightVolumeMeshes();
// Null when the resource did not load (the resource manager has logged it).
Mesh* GetLightVolumeMesh(int which);
// Which volume mesh a point or spot light draws with, and its world matrix.
int ChooseLightVolumeMesh(int lightType, float screenRectHeight);
Matrix4x4f ComputeLightVolumeMatrix(int lightType, const Vector3f& position, const Matrix4x4f& lightToWorld,
                                    float range, float cotanHalfSpotAngle);
// A near-plane quad over the light's screen rectangle, or its volume mesh.
void DrawLightGeometry(RenderLoop& loop, const ActiveLight& light, const Vector3f& position,
                       const Matrix4x4f& lightToWorld, bool asQuad, const VertexChannelBindings* channels);
// The light's cookie, or the default spot cookie for spot lights, as "_LightTexture0".
void SetLightCookie(const Light& light, Material& material);
} // namespace DeferredRenderLoop

// "Camera DepthNormals" drawn from the depth and normals of both paths (type 4); null without the
// combining shader.
RenderTexture* RenderDepthNormalsTexture(RenderLoop& loop, RenderObjectList* leftovers);

// The visiting orders of the two loops' opaque lists (any unstable sort).
bool DeferredLightingObjectLess(const RenderObjectData& a, const RenderObjectData& b);
bool DeferredShadingObjectLess(const RenderObjectData& a, const RenderObjectData& b);

// Destroys the lighting, shading and depth-normals materials the loops made on first use and
// forgets the light volume meshes (engine clean-up and tests); the next use makes them again.
void CleanupDeferredRenderLoopMaterials();
// The shading loop's part of it (DeferredShadingLoop.cpp).
void CleanupDeferredShadingMaterial();

// sRGB to linear for one channel a CPU computed.
float DeferredGammaToLinear(float c);
// The render settings' ambient (linear when the colour space is) into "orvex_Ambient".
void SetDeferredAmbient(GfxDevice& device, bool linear);
// The size of the camera's pixels being rendered: its intermediate target's, else its pixel rectangle's
// (-1 when empty: the pool then takes the current camera's).
void GetDeferredTargetSize(RenderLoop& loop, int& width, int& height);
// "orvex_ShadowFadeCenterAndType" from the camera; answers the shadow projection parameters p0-p3.
Vector4f SetupDeferredShadowFade(GfxDevice& device, const Camera& camera);
// A built-in vector by name (nothing for an unknown name).
void SetDeferredBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value);

// The lighting pass's inputs, shared by both loops.
struct DeferredLightingInputs
{
    RenderLoop* loop = nullptr;
    const ActiveLights* lights = nullptr;
    RenderTexture* cameraTarget = nullptr;
    TextureID depthTextureID;
    // Lighting: the normals texture. Shading: the four G-buffer textures (3 is the lighting target).
    RenderTexture* normals = nullptr;
    RenderTexture* gbuffer[kDeferredGBufferCount] = {};
    Vector4f shadowProjectionParams{0.0f, 0.0f, 0.0f, 0.0f};
    const LightLayerStencilTable* table = nullptr;
    DeferredReceiverBounds* receiverBounds = nullptr;
    bool leftoverReceivers = false;
    bool hdr = false;
};

namespace DeferredLightingLoop
{
// Every visible light into a light buffer; null without the lighting material. Without a drawn
// light a 16 x 16 "Fake Light Buffer" (white, black for HDR) stands in.
RenderTexture* RenderLighting(DeferredLightingInputs& inputs);
} // namespace DeferredLightingLoop

namespace DeferredShadingLoop
{
// Every visible light added into G-buffer texture 3 (or the HDR camera's own target).
void RenderLighting(DeferredLightingInputs& inputs, Material& shadingMaterial);
} // namespace DeferredShadingLoop

#pragma once
// ParticleRenderer (class ID 26): draws the particles of the emitter on its game object as one
// batch of quads in view space, written straight into the device's dynamic vertex buffer: six
// modes (billboards, stretched forwards or backwards, sorted billboards, horizontal squares and
// upright camera-facing squares) with texture-sheet frames. It stays in the renderer scene only
// while the emitter has particles. Main thread only (the sort keys are one shared array).

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// The legacy vertex: position and normal in view space, colour, one texture coordinate.
struct LegacyParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(LegacyParticleVertex) == 36, "the legacy particle vertex is 36 bytes");

// Position, normal, colour and the first texture coordinate.
constexpr uint32_t kLegacyParticleVertexChannels = 0x0F;

// What a draw reads of the current camera.
struct LegacyParticleCamera
{
    bool valid = false; // without a camera no size is limited
    float farPlaneWidth = 0.0f;
    float farClip = 1.0f;
    bool orthographic = false;
    Vector3f velocity = Vector3f(0, 0, 0);
    Vector3f forward = Vector3f(0, 0, 1);
};

class ParticleRenderer : public Renderer
{
    ORVEX_OBJECT_CLASS(ParticleRenderer, Renderer, 26, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum StretchMode : int32_t
    {
        kBillboard = 0,
        kStretched = 1,
        kSortedBillboard = 2,
        kStretchedBackwards = 3,
        kHorizontalBillboard = 4,
        kVerticalBillboard = 5,
    };

    struct UVFrame
    {
        float u, v, width, height;
    };

    ParticleRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleRenderer() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateSceneState() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    void BuildUVFrames();
    void ExtendBoundsByStretch(const ParticleArray& particles, Vector3f& boundsMin, Vector3f& boundsMax) const;
    // The emitter on the same game object (any emitter class), or null.
    ParticleEmitter* GetEmitter() const;

    // 4 vertices per particle into out (room for 4 x count), with the view matrix V (the device's)
    // and the camera; mode 2 reorders the emitter's particles first. False when the mode has no
    // shape (nothing is written).
    bool BuildVertices(ParticleEmitter& emitter, const Matrix4x4f& view, const LegacyParticleCamera& camera,
                       LegacyParticleVertex* out);
    // The current camera's facts (invalid without one).
    static LegacyParticleCamera CurrentCamera();
    // Sorts particles far to near by key (gnome sort, stable, in place).
    static void SortByKeys(ParticleArray& particles, float* keys);

    int32_t GetFrameCount() const { return m_FrameCount; }
    const UVFrame* GetFrames() const { return m_Frames; }

    int32_t m_StretchParticles = kBillboard;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f;
    int32_t m_XTile = 1;
    int32_t m_YTile = 1;
    float m_Cycles = 1.0f;
    float m_CameraVelocityScale = 0.0f;

private:
    void FreeFrames();

    int32_t m_FrameCount = 0;
    UVFrame* m_Frames = nullptr;
};

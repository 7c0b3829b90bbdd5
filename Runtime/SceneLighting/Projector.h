#pragma once
// Projector (class ID 119): projects its material onto the renderers inside its frustum (blob
// shadows, slide projections). While enabled on an active game object it is a render-queue entry
// of the render manager (through the lighting render hooks), so the render loops call it at its
// material's queue; it then draws every visible renderer in its frustum once more with its own
// material and three projector matrices as device built-ins. Main thread only.

#include "Runtime/GraphicsResources/Renderers/QueueRenderable.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class Material;
class Shader;

// What one projector draw uses: the matrices as SetupProjectorMatrices makes them, the material,
// its shader and the pass count of the shader's first subshader.
struct ProjectorRenderData
{
    Matrix4x4f textureMatrix;
    Matrix4x4f distanceMatrix;
    Matrix4x4f clipMatrix;
    Matrix4x4f frustumMatrix;
    Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = 0;
    int passCount = 0;
};

class Projector : public Behaviour, public RenderManagerQueueRenderable
{
    ORVEX_OBJECT_CLASS(Projector, Behaviour, 119, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kTransferVersion = 2;
    // The queue a material on the opaque queue is drawn at: after the opaque geometry it projects on.
    static constexpr int32_t kDefaultSortQueue = 2501;

    Projector(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Projector() override;

    // The serialized defaults; the material stays as it is.
    void Reset() override;
    // Keeps the planes apart and the angles and sizes off zero, so the matrices stay invertible.
    void CheckConsistency() override;
    // Consistency first (the player's loader runs no consistency pass), then the managers.
    void AfterLoad(int mode) override;
    // Leaves the render manager's list (destruction need not deactivate first).
    void PrepareForDestroy() override;
    // Re-registers at the current sort key.
    void AddToManager() override;
    void RemoveFromManager() override;

    // The two old field names.
    static void InitializeClass();

    // The render queue the projector draws at: its material's actual queue, 2000 drawn at 2501;
    // 2501 without a material.
    int32_t GetSortQueue() const;
    // Orthographic or perspective, from the fields.
    void GetProjectionMatrix(Matrix4x4f& out) const;
    // The texture, distance, clip and frustum matrices and the material's draw data.
    void SetupProjectorMatrices(Material& material, ProjectorRenderData& out) const;
    // Draws the projection over the results' visible renderers in its frustum (nothing without a
    // material, with a replacement shader, without a current camera or when that camera does not
    // see the projector's layer).
    void RenderProjector(CullResults& results, GlobalShaderState& passContext);
    void RenderQueueRenderable(CullResults& results, GlobalShaderState& passContext) override;

    // --- Fields ---------------------------------------------------------------------------------------
    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }
    PPtr<Material> GetMaterialReference() const { return m_Material; }
    Material* GetMaterial() const;
    // Takes effect on the sort queue at the next registration.
    void SetMaterial(PPtr<Material> material) { m_Material = material; }

private:
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    BitField m_IgnoreLayers;
    PPtr<Material> m_Material;
};

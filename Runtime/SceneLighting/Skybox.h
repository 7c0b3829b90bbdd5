#pragma once
// Skybox (class ID 45): a camera's own sky material, used instead of the render settings' while
// enabled with a material. RenderSkybox draws a sky material behind the scene for a camera: six
// faces of a unit cube for six-pass unlit materials, else a refined unit sphere, centred on the
// camera beyond its far plane with an infinite far plane and the sun as the only light. Main
// thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class LightingCamera;
class Material;
class Matrix4x4f;
struct VertexBuffer;

class Skybox : public Behaviour
{
    ORVEX_OBJECT_CLASS(Skybox, Behaviour, 45, false)
    ORVEX_DECLARE_TRANSFER
public:
    Skybox(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Skybox() override;

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The material m_CustomSkybox resolves to, or null.
    Material* GetMaterial() const;
    PPtr<Material> GetMaterialReference() const { return m_CustomSkybox; }
    void SetMaterial(PPtr<Material> material) { m_CustomSkybox = material; }

private:
    PPtr<Material> m_CustomSkybox;
};

// One sky sphere vertex: the unit direction, white, and the direction again as a 3D coordinate.
struct SkyboxSphereVertex
{
    float position[3];
    uint32_t color;
    float uv[3];
};
static_assert(sizeof(SkyboxSphereVertex) == 28);

// Draws the sky for the camera; nothing for a null material.
void RenderSkybox(Material* material, const LightingCamera& camera);
// The sky's geometry with the current matrices: one face's pass of a six-pass material, or the
// sphere with every unlit pass.
void RenderSkyboxFace(Material& material, int face);
void RenderSkyboxSphere(Material& material);
// The projection the sky draws with: the camera's for near distance n (= near x 0.01) with an
// infinite far plane.
void GetSkyboxProjection(const LightingCamera& camera, Matrix4x4f& out);
// The sun's colour and direction as "_LightColor0" and "_WorldSpaceLightPos0", no fixed-function
// lights, zero ambient SH.
void SetupSkyboxLighting(GfxDevice& device);
// The sphere's triangles (octahedron, two uniform splits, two horizon refinements); built once.
const std::vector<SkyboxSphereVertex>& GetSkyboxSphereVertices();
VertexBuffer* GetSkyboxCubeVertexBuffer();
// Deletes both vertex buffers (engine shutdown, with a device).
void ReleaseSkyboxBuffers();

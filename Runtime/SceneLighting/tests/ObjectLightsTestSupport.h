#pragma once
// The per-object light and forward set-up tests' shared pieces: a renderer that draws nothing, a
// fixture with the recording device and a job scheduler, lights placed in the scene, their
// camera records filled as light culling would fill them, and visible nodes.

#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"

#include <memory>
#include <vector>

class Material;
class Shader;

class ObjectLightsTestRenderer : public BaseRenderer
{
public:
    ObjectLightsTestRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const VertexChannelBindings&) override {}
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return int(materials.size()); }
    PPtr<Material> GetMaterial(int index) const override { return materials[size_t(index)]; }
    void UpdateTransformInfo() override {}

    int layer = 0;
    std::vector<PPtr<Material>> materials;
};

class ObjectLightsTestBase : public LightTestBase
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A light at a position, looking along +z unless rotated by the caller.
    Light* MakePlacedLight(LightType type, const Vector3f& position, float range = 10.0f);
    // A record as light culling fills it, appended to m_Lights in group `group` (groups must be
    // added in order).
    ActiveLight& AddRecord(Light& light, int group);
    // A renderer (owned by the fixture) and its visible node: a box of half size `extents` at
    // `center`, no scale.
    VisibleNode MakeNode(const Vector3f& center, const Vector3f& extents, int layer = 0);
    ObjectLightsTestRenderer& LastRenderer() { return *m_Renderers.back(); }
    // A shader with one pass of the "LightMode" (null: no tag) and the queue, and a material of it.
    Material* MakeOpaqueMaterial(const char* lightMode, int queue);

    ActiveLights m_Lights;
    RecordingGfxDevice m_Device;
    std::vector<std::unique_ptr<ObjectLightsTestRenderer>> m_Renderers;

private:
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_OwnScheduler = false;
};

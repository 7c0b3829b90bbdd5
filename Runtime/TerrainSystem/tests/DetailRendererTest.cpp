// The detail renderer: patches near the camera queued with their waving-grass properties, the
// cache kept to the range, and nothing for density 0 or a camera far away; with its shaders, the
// vertex-lit meshes queued without waving and an unsupported billboard shader leaving out only the
// billboards.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/DetailRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace TerrainTest;

namespace
{
// Fixture with a 32-unit terrain, a camera looking straight down and a renderer with an empty
// cache. Tests place the camera, render, and inspect the camera's queue and the renderer's counts.
class DetailRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearLog();
        // The render manager is global, so it is reset here and again in TearDown to keep one
        // test's cameras and window from reaching the next.
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
        FillFlatHeightmap(m_Data->GetHeightmap(), 1, 0, Vector3f(1, 10, 1));
        m_Texture = MakeSolidTexture(8, 8, 20, 200, 20, 255);
        DetailDatabase& details = m_Data->GetDetailDatabase();
        // The push order gives grass index 0 and the vertex-lit kind index 1; the patches'
        // layerIndices refer to these positions.
        for (int mode : {kDetailMeshGrass, kDetailMeshLit})
        {
            DetailPrototype grass;
            grass.prototypeTexture = PPtr<Texture2D>(m_Texture->GetInstanceID());
            grass.renderMode = mode;
            details.GetDetailPrototypes().push_back(grass);
        }
        // A 4 x 4 grid of 8-unit patches; each holds both kinds.
        details.SetPatchLayout(4, 4);
        for (int i = 0; i < 16; ++i)
        {
            DetailPatch patch;
            patch.layerIndices = {0, 1};
            // Two layers of 4 * 4 samples, 32 counts, with one object in each.
            patch.numberOfObjects.assign(32, 1);
            details.GetPatches().push_back(patch);
        }
        details.SetupPrototypes();
        m_Camera = CreateGameObject("Camera", 1, 0, "Transform", "Camera", nullptr);
        // Looking straight down at the middle of the terrain.
        m_Camera->GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(1.5707963f, 0, 0)));
        m_Renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(m_Data->GetInstanceID()), Vector3f(0, 0, 0));
    }
    // The order matters: the renderer goes first, then the queue is cleared through camera(),
    // which looks the component up on m_Camera and so must run before that object is destroyed.
    // The texture used by the prototypes goes last.
    void TearDown() override
    {
        m_Renderer.reset();
        camera().GetIntermediateRenderers().Clear();
        DestroyObjectChecked(m_Camera, false);
        DestroyObject(m_Texture);
        GetRenderManager().Reset();
    }
    Camera& camera() { return *m_Camera->QueryComponent<Camera>(); }
    void Place(const Vector3f& position) { m_Camera->GetTransform().SetLocalPosition(position); }

    TerrainHolder m_Data;
    Texture2D* m_Texture = nullptr;
    GameObject* m_Camera = nullptr;
    std::unique_ptr<DetailRenderer> m_Renderer;
};
} // namespace

TEST_F(DetailRendererTest, NearPatchesAreQueuedAndTheRangeKeepsTheCache)
{
    // The middle of the 32-unit terrain, where four patches meet, so a range of 12 takes in
    // several of them.
    Place(Vector3f(16, 10, 16));
    m_Renderer->Render(camera(), 12.0f, 0, 1.0f, true);
    const int queued = camera().GetIntermediateRenderers().GetCount();
    EXPECT_GT(queued, 0);
    EXPECT_GT(m_Renderer->GetVisibleCount(kDetailMeshGrass), 0u);
    EXPECT_EQ(m_Renderer->GetVisibleCount(kDetailMeshGrass), m_Renderer->GetVisibleCount(kDetailMeshLit));
    // Every patch holds both kinds, so each visible patch queues one renderer for grass and one
    // for the vertex-lit mesh.
    EXPECT_EQ(size_t(queued), 2 * m_Renderer->GetVisibleCount(kDetailMeshGrass));
    EXPECT_EQ(m_Renderer->GetMaterial(kDetailMeshGrass)->GetHideFlags(), 61);
    // The test empties the queue itself; leftovers would otherwise be counted with the next
    // render.
    camera().GetIntermediateRenderers().Clear();

    // Far along +x in range mode: the patches that left the range leave the cache at once.
    const size_t before = m_Renderer->GetCachedCount(kDetailMeshGrass);
    Place(Vector3f(31, 10, 2));
    // Near a corner and with the range cut from 12 to 2, fewer patches qualify. The count must
    // drop within this one call, not after some later frames.
    m_Renderer->Render(camera(), 2.0f, 0, 1.0f, true);
    EXPECT_LT(m_Renderer->GetCachedCount(kDetailMeshGrass), before);
    camera().GetIntermediateRenderers().Clear();
}

TEST_F(DetailRendererTest, DensityZeroAndAFarCameraDrawNothing)
{
    Place(Vector3f(16, 10, 16));
    // The camera stands over the terrain with a range of 80, so density 0 is the sole reason for
    // the empty queue.
    m_Renderer->Render(camera(), 80.0f, 0, 0.0f, true);
    EXPECT_EQ(camera().GetIntermediateRenderers().GetCount(), 0);

    // A second renderer starts with an empty cache, so the cached count below reflects the distant
    // render alone.
    auto far = std::make_unique<DetailRenderer>(PPtr<TerrainData>(m_Data->GetInstanceID()), Vector3f(0, 0, 0));
    Place(Vector3f(5000, 10, 5000));
    far->Render(camera(), 80.0f, 0, 1.0f, true);
    EXPECT_EQ(camera().GetIntermediateRenderers().GetCount(), 0);
    // Only the nearest corner patch was even asked for a mesh.
    EXPECT_LE(far->GetCachedCount(kDetailMeshGrass), 1u);
}

namespace
{
// The detail renderer with its three shaders in the shader name map: the billboard one, when given
// broken, is unsupported on the device.
class DetailShadersTest : public DetailRendererTest
{
protected:
    // The mapper must be registered before the base SetUp, because that already constructs a
    // DetailRenderer.
    void SetUp() override
    {
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        DetailRendererTest::SetUp();
        // A billboard prototype too: three kinds in every patch.
        DetailPrototype billboard;
        billboard.prototypeTexture = PPtr<Texture2D>(m_Texture->GetInstanceID());
        billboard.renderMode = kDetailBillboard;
        DetailDatabase& details = m_Data->GetDetailDatabase();
        // The third prototype, index 2. The patches are then rewritten with three layers of 16
        // counts, 48 in all, to keep counts and layers in step.
        details.GetDetailPrototypes().push_back(billboard);
        for (DetailPatch& patch : details.GetPatches())
        {
            patch.layerIndices = {0, 1, 2};
            patch.numberOfObjects.assign(48, 1);
        }
        // The prototype list has changed since the base SetUp ran this step, so it has to run
        // again.
        details.SetupPrototypes();
        // The base fixture's renderer was built while the mapper held no shaders. It is dropped
        // here, and a test gets its renderer from MakeRenderer once the shaders are registered.
        m_Renderer.reset();
    }
    // Undoes the setup in reverse: the base releases the renderer before the shaders are
    // destroyed, and the mapper is unregistered before it is destroyed, so the global slot does
    // not point at a dead object.
    void TearDown() override
    {
        DetailRendererTest::TearDown();
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
    }
    // Compiles a small shader from text and registers it under the name. The broken variant asks
    // for a cull mode that does not exist, so its one pass cannot be used; the working one has an
    // empty pass and a _MainTex property.
    void AddShader(const char* name, bool broken)
    {
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        const std::string text = broken ? std::string("Shader \"") + name + "\" { SubShader { Pass { Cull Sideways } } }\n"
                                        : std::string("Shader \"") + name +
                                              "\" {\nProperties {\n  _MainTex (\"Base\", 2D) = \"white\" {}\n}\n"
                                              "SubShader { Pass { } }\n}\n";
        shader->SetScriptText(text.c_str());
        m_Mapper->AddShader(PPtr<Shader>(shader->GetInstanceID()), name);
        // Kept in the order of the calls, so the tests find the billboard shader at index 0; the
        // list also lets TearDown destroy them.
        m_Shaders.push_back(shader);
    }
    // Registers all three shaders before constructing the renderer, which needs to find them by
    // name. Clearing the log in between drops messages from parsing, so a later check of the log
    // sees what the renderer reported.
    void MakeRenderer(bool brokenBillboard)
    {
        AddShader("Hidden/TerrainEngine/Details/BillboardWavingDoublePass", brokenBillboard);
        AddShader("Hidden/TerrainEngine/Details/Vertexlit", false);
        AddShader("Hidden/TerrainEngine/Details/WavingDoublePass", false);
        ClearLog();
        m_Renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(m_Data->GetInstanceID()), Vector3f(0, 0, 0));
    }
    // The queued renderers' "_WaveAndDistance" third component, by material.
    std::map<Material*, float> WaveAmounts()
    {
        std::map<Material*, float> amounts;
        const IntermediateRenderers& queued = camera().GetIntermediateRenderers();
        const int wave = FastPropertyName("_WaveAndDistance").index;
        for (int i = 0; i < queued.GetCount(); ++i)
        {
            // The cast is unchecked and relies on the queue holding intermediate renderers alone.
            auto* renderer = static_cast<IntermediateRenderer*>(queued.GetNodes()[i].renderer);
            const float* values = renderer->GetInlinePropertyBlock().GetVector(wave);
            // A renderer without the property leaves no entry, so the map's size also tells how
            // many materials carried it. Patches sharing a material fall into one entry, where the
            // last value stays.
            if (values != nullptr)
                amounts[DereferenceAs<Material>(renderer->GetMaterial(0).GetInstanceID())] = values[2];
        }
        return amounts;
    }

    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};
} // namespace

TEST_F(DetailShadersTest, TheVertexLitMeshesDoNotWave)
{
    MakeRenderer(false);
    // The streamed message is evaluated only on failure, that is, when there is a line, so front()
    // is not called on an empty log.
    EXPECT_TRUE(LogLines().empty()) << LogLines().front();
    EXPECT_EQ(m_Renderer->GetMaterial(kDetailBillboard)->GetShader(), m_Shaders[0]);
    Place(Vector3f(16, 10, 16));
    m_Renderer->Render(camera(), 12.0f, 0, 1.0f, true);
    EXPECT_GT(m_Renderer->GetVisibleCount(kDetailBillboard), 0u);
    const std::map<Material*, float> amounts = WaveAmounts();
    // One material per kind. The vertex-lit one must be present as well: its zero below is a value
    // that was set, not a missing property.
    ASSERT_EQ(amounts.size(), 3u);
    EXPECT_EQ(amounts.at(m_Renderer->GetMaterial(kDetailMeshLit)), 0.0f);
    // The expected value follows the database's setting instead of a fixed number. The check that
    // it is above zero matters, because otherwise waving and still kinds could not be told apart.
    const float amount = m_Data->GetDetailDatabase().GetWavingGrassAmount() * 6.0f;
    EXPECT_GT(amount, 0.0f);
    EXPECT_FLOAT_EQ(amounts.at(m_Renderer->GetMaterial(kDetailMeshGrass)), amount);
    EXPECT_FLOAT_EQ(amounts.at(m_Renderer->GetMaterial(kDetailBillboard)), amount);
    camera().GetIntermediateRenderers().Clear();
}

TEST_F(DetailShadersTest, AnUnsupportedBillboardShaderDropsOnlyTheBillboards)
{
    MakeRenderer(true);
    // A precondition of the test: if the device accepted the shader, the missing billboards would
    // have to come from something else.
    ASSERT_FALSE(m_Shaders[0]->IsSupported());
    Place(Vector3f(16, 10, 16));
    m_Renderer->Render(camera(), 12.0f, 0, 1.0f, true);
    // Zero cached entries means more than not drawn: no billboard mesh is even kept for the
    // patches, while the other two kinds stay visible.
    EXPECT_EQ(m_Renderer->GetCachedCount(kDetailBillboard), 0u);
    EXPECT_GT(m_Renderer->GetVisibleCount(kDetailMeshGrass), 0u);
    EXPECT_GT(m_Renderer->GetVisibleCount(kDetailMeshLit), 0u);
    const std::map<Material*, float> amounts = WaveAmounts();
    // Two materials remain, grass and vertex-lit, and the count of zero below confirms that the
    // absent one is the billboards'.
    EXPECT_EQ(amounts.size(), 2u);
    EXPECT_EQ(amounts.count(m_Renderer->GetMaterial(kDetailBillboard)), 0u);
    camera().GetIntermediateRenderers().Clear();
}

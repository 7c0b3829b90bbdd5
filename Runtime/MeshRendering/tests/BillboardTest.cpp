// Billboards: the batch manager's batching limits, checksums, batch materials, camera block and
// expansion (with assets whose outside data is inconsistent), and the billboard renderer's
// transform, bounds, registry and runs.
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/BillboardAsset.h"
#include "Runtime/MeshRendering/BillboardBatchManager.h"
#include "Runtime/MeshRendering/BillboardRenderer.h"
#include "Runtime/MeshRendering/RenderCameraQuery.h"
#include "Runtime/MeshRendering/tests/FakeBatchMesh.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/MeshRendering/tests/StreamRecordingDevice.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The shader text is cut in two so that the generated property list fits between the halves; the
// body's first brace closes the Properties block.
const char* const kBillboardTestShaderHead = "Shader \"Test/Billboard\" {\nProperties {\n";
const char* const kBillboardTestShaderBody = R"(}
SubShader {
  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragData;
void main() { _glesFragData = vec4(1.0); }
#endif
"
      }
    }
  }
}
})";

// A shader of one GLES 3 pass declaring the batch properties, so its materials' sheets hold them.
std::string BillboardTestShaderText()
{
    // The loops follow the batch limits the tests check: four _TreeInfo and _TreeSize pairs for
    // four assets, and 32 _ImageTexCoords for 32 images.
    std::string properties =
        "  _MainTex (\"Base\", 2D) = \"white\" {}\n  _InstanceData (\"I\", Vector) = (0, 0, 0, 0)\n";
    for (int i = 0; i < 4; ++i)
        properties += "  _TreeInfo" + std::to_string(i) + " (\"I\", Vector) = (0, 0, 0, 0)\n  _TreeSize" +
                      std::to_string(i) + " (\"S\", Vector) = (0, 0, 0, 0)\n";
    for (int i = 0; i < 32; ++i)
        properties += "  _ImageTexCoords" + std::to_string(i) + " (\"R\", Vector) = (0, 0, 0, 0)\n";
    return std::string(kBillboardTestShaderHead) + properties + kBillboardTestShaderBody;
}

} // namespace

// Replaces the global graphics device and quality settings with its own for the length of a test
// and puts the old ones back afterwards. Tests create assets through NewAsset and reach the batch
// manager through Manager(); whatever is put in m_Objects and m_GameObjects is destroyed by
// TearDown, so a test must not destroy it as well.
class BillboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MeshTest::EnsureClassesRegistered();
        // GetGfxDevice is called only when a device exists; otherwise null is remembered, and
        // TearDown hands that null back.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_SavedQuality = ManagerPtrByIndex(kManagerIndexQualitySettings);
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset runs before the settings are installed, since SetFaceCamera indexes their level
        // list by the current level.
        m_Quality->Reset();
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_Quality);
        GetGlobalShaderState();
        // The device hooks and static tables are in place before SetScriptText parses the shader,
        // and the shader is parsed before a material is made from it.
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        m_Shader =
            static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        m_Shader->SetScriptText(BillboardTestShaderText().c_str());
        m_Material = Material::CreateMaterial(m_Shader, 0);
        // A known starting value: the keyword test expects its first batch material to lack the
        // face-camera keyword.
        SetFaceCamera(false);
    }
    void SetFaceCamera(bool on)
    {
        // Changes the current level in place and tells nobody, so a test calls Refresh before it
        // looks for the effect.
        m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())].billboardsFaceCameraPosition = on;
    }
    void TearDown() override
    {
        // Game objects go first because their renderers refer to the assets, which are destroyed
        // further down.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        // Flushes the pending renderer work and the scene's pending removals while the assets, the
        // materials and the test device still exist.
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        m_Manager.reset();
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        // The material goes before the shader it was made from.
        DestroySingleObject(m_Material);
        DestroySingleObject(m_Shader);
        // The saved manager returns to its slot before m_Quality is destroyed, so the slot never
        // points at a destroyed object.
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_SavedQuality);
        DestroySingleObject(m_Quality);
        // The device is put back last, so the destruction above still runs with m_Device
        // installed.
        SetGfxDevice(m_PreviousDevice);
    }

    // An asset of `images` rectangles over a quad outline (4 vertices, 6 indices) unless given.
    BillboardAsset* NewAsset(const char* name, int images, Material* material = nullptr,
                             int outlineVertices = 4)
    {
        auto* asset = static_cast<BillboardAsset*>(
            Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetName(name);
        asset->width = 2.0f;
        asset->height = 3.0f;
        asset->bottom = 0.5f;
        for (int i = 0; i < images; ++i)
        {
            // The x value is the image's index, which lets a test tell from a stored rectangle
            // which image it came from.
            asset->imageTexCoords.push_back(Vector4f(float(i), 0.25f, 0.5f, 0.75f));
            asset->rotated.push_back(0);
        }
        // Lays the outline out in two columns: 0 to 3 become (0,0), (1,0), (0,1) and (1,1), and
        // further vertices add rows above. The v / 2 is an integer division, so both vertices of a
        // row get the same y.
        for (int v = 0; v < outlineVertices; ++v)
            asset->vertices.push_back(Vector2f(float(v % 2), float(v / 2)));
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        // Six indices whatever the outline size, so a larger outlineVertices raises the vertex
        // count alone. They are valid for four or more vertices.
        asset->indices.assign(quad, quad + 6);
        asset->material = PPtr<Material>((material != nullptr ? material : m_Material)->GetInstanceID());
        m_Objects.push_back(asset);
        return asset;
    }

    BillboardBatchManager& Manager()
    {
        // Created on first use, after SetUp has installed the device and settings. Resetting
        // m_Manager makes the next call start with an empty manager. The renderer tests use the
        // global manager instead.
        if (!m_Manager)
            m_Manager = std::make_unique<BillboardBatchManager>();
        return *m_Manager;
    }

    StreamRecordingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    QualitySettings* m_Quality = nullptr;
    // What the quality settings slot held before the test; TearDown puts it back.
    Object* m_SavedQuality = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    // Null until Manager() is first called.
    std::unique_ptr<BillboardBatchManager> m_Manager;
    std::vector<Object*> m_Objects;
    // Destroyed ahead of m_Objects, whose assets their renderers use.
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(BillboardTest, BatchesHoldAtMostFourAssetsAnd32Images)
{
    struct Case
    {
        const char* name;
        std::vector<int> images;
        size_t batches;
    };
    // Four of the five one-image assets fill the first batch and the fifth opens another. 20 + 20
    // = 40 and 32 + 1 = 33 both pass the 32-image limit and split, while 10 + 10 + 12 = 32 fits
    // exactly with three assets.
    const Case cases[] = {
        {"five assets of one key", {1, 1, 1, 1, 1}, 2},
        {"20 + 20 images", {20, 20}, 2},
        {"32 images fill a batch", {32, 1}, 2},
        {"small ones share", {10, 10, 12}, 1},
    };
    for (const Case& c : cases)
    {
        // Drops the batches of the previous case so that the count starts at zero; the old assets
        // stay alive until TearDown.
        m_Manager.reset();
        // The assets share one name and one material, which leaves the two limits as the reason
        // for a split.
        for (size_t i = 0; i < c.images.size(); ++i)
            Manager().AddBillboard(NewAsset("Tree", c.images[i])->GetInstanceID());
        EXPECT_EQ(Manager().GetBatchCount(), c.batches) << c.name;
    }
}

TEST_F(BillboardTest, TooManyImagesOrAnIndexPastTheOutlineGetNoBatchWithAnError)
{
    MeshTest::LoggedErrors errors;
    // 33 images is one more than a whole batch can hold, so no split could place this asset.
    BillboardAsset* big = NewAsset("Big", 33);
    Manager().AddBillboard(big->GetInstanceID());
    EXPECT_TRUE(errors.Contains("Tree 'Big' have too many billboard images (max 32)."));
    EXPECT_EQ(Manager().GetBatchMaterial(big->GetInstanceID()), nullptr);
    EXPECT_EQ(Manager().GetBillboardMesh(big->GetInstanceID()), nullptr);

    BillboardAsset* broken = NewAsset("Broken", 2);
    // 4 equals the vertex count and is therefore the first index out of range.
    broken->indices[5] = 4; // the quad has vertices 0..3
    Manager().AddBillboard(broken->GetInstanceID());
    EXPECT_TRUE(errors.Contains("Billboard 'Broken' has an index at or past its 4 outline vertices"));
    EXPECT_EQ(Manager().GetBatchMaterial(broken->GetInstanceID()), nullptr);
    // Both assets were added, yet neither opened a batch.
    EXPECT_EQ(Manager().GetBatchCount(), 0u);

    // Mended, it joins at the next refresh.
    broken->indices[5] = 3;
    // There is no second AddBillboard: the refused asset is still known to the manager, and
    // Refresh looks at it again.
    Manager().Refresh();
    EXPECT_NE(Manager().GetBatchMaterial(broken->GetInstanceID()), nullptr);
}

TEST_F(BillboardTest, TheBatchMaterialCarriesSizesAndRectanglesAndAShortRotatedListReadsAsUnrotated)
{
    BillboardAsset* a = NewAsset("A", 2);
    BillboardAsset* b = NewAsset("B", 3);
    // The flag list ends up shorter than the image list, one flag against three images.
    b->rotated.clear(); // image 0 rotated; images 1 and 2 have no flag
    b->rotated.push_back(1);
    Manager().AddBillboard(a->GetInstanceID());
    Manager().AddBillboard(b->GetInstanceID());
    Material* material = Manager().GetBatchMaterial(a->GetInstanceID());
    ASSERT_NE(material, nullptr);
    // Both assets landed in one batch, so they share its material; a takes slot 0 and b slot 1.
    EXPECT_EQ(material, Manager().GetBatchMaterial(b->GetInstanceID()));
    EXPECT_STREQ(material->GetName(), "BillboardBatchManager Material");
    auto color = [material](const char* name) { return material->GetColor(FastPropertyName(name).index); };
    // The values are the image count, the count divided by two pi, and the asset's first image in
    // the batch. Asset a has 2 images from 0, so b's 3 images start at 2.
    EXPECT_EQ(color("_TreeInfo0"), ColorRGBAf(2, 2 / 6.2831855f, 0, 0));
    EXPECT_EQ(color("_TreeInfo1"), ColorRGBAf(3, 3 / 6.2831855f, 2, 0));
    EXPECT_EQ(color("_TreeSize1"), ColorRGBAf(2, 3, 0.5f, 0));
    // Rotation is stored by negating the last two values: (0, 0.25, 0.5, 0.75) becomes (0, 0.25,
    // -0.5, -0.75). Images 2 to 4 of the batch are b's images 0 to 2, and the two without a flag
    // keep their signs.
    EXPECT_EQ(color("_ImageTexCoords2"), ColorRGBAf(0, 0.25f, -0.5f, -0.75f)) << "b's image 0 is rotated";
    EXPECT_EQ(color("_ImageTexCoords3"), ColorRGBAf(1, 0.25f, 0.5f, 0.75f));
    EXPECT_EQ(color("_ImageTexCoords4"), ColorRGBAf(2, 0.25f, 0.5f, 0.75f));
    EXPECT_NE(Manager().GetBatchMaterial2(a->GetInstanceID()), material) << "the terrain's own copy";
}

TEST_F(BillboardTest, AnOutlineChangeRebuildsTheMeshOnlyARectangleChangeTheMaterial)
{
    BillboardAsset* asset = NewAsset("Tree", 2);
    const int32_t id = asset->GetInstanceID();
    Manager().AddBillboard(id);
    Material* material = Manager().GetBatchMaterial(id);
    const int32_t meshID = Manager().GetBillboardMesh(id)->GetInstanceID();
    const int marker = FastPropertyName("_Marker").index;
    // A mark under a property name that the fixture's shader doesn't declare. It stays readable
    // for as long as the material is kept and is lost when the material is rebuilt, which tells
    // the two outcomes apart.
    material->SetColor(marker, ColorRGBAf(1, 2, 3, 4));

    // Moves one outline corner and leaves the rectangles alone, so the geometry is out of date but
    // the material is not.
    asset->vertices[3] = Vector2f(5, 5);
    Manager().Refresh();
    EXPECT_EQ(Manager().GetBatchMaterial(id)->GetColor(marker), ColorRGBAf(1, 2, 3, 4)) << "not rebuilt";
    // A different instance ID shows that the mesh was replaced, not edited in place.
    EXPECT_NE(Manager().GetBillboardMesh(id)->GetInstanceID(), meshID);

    // Rectangles live in the material's properties, so this change has to reach _ImageTexCoords1
    // and takes the mark away with the old contents.
    asset->imageTexCoords[1] = Vector4f(9, 9, 9, 9);
    Manager().Refresh();
    EXPECT_EQ(Manager().GetBatchMaterial(id)->GetColor(FastPropertyName("_ImageTexCoords1").index),
              ColorRGBAf(9, 9, 9, 9));
    EXPECT_NE(Manager().GetBatchMaterial(id)->GetColor(marker), ColorRGBAf(1, 2, 3, 4)) << "rebuilt";
}

TEST_F(BillboardTest, TogglingFaceCameraRebuildsWithTheKeywordSwitched)
{
    BillboardAsset* asset = NewAsset("Tree", 1);
    const int32_t id = asset->GetInstanceID();
    Manager().AddBillboard(id);
    // Fetches the material anew on each call, because a rebuild may replace the one seen before.
    auto hasKeyword = [&]
    {
        const std::vector<std::string> names = Manager().GetBatchMaterial(id)->GetKeywordNames();
        return std::find(names.begin(), names.end(), "BILLBOARD_FACE_CAMERA_POS") != names.end();
    };
    EXPECT_FALSE(hasKeyword());
    SetFaceCamera(true);
    Manager().Refresh();
    EXPECT_TRUE(hasKeyword());
    // Switching back is checked too, so that a rebuild must remove the keyword as well as add it.
    SetFaceCamera(false);
    Manager().Refresh();
    EXPECT_FALSE(hasKeyword());
}

TEST_F(BillboardTest, TheCameraBlockTakesColumnZeroAsTangentWhenLookingStraightDown)
{
    struct Case
    {
        const char* name;
        Vector3f forward;
        Vector3f right;
        Vector3f tangent;
    };
    // Along +z the expected (-1, 0, 0) equals forward x up, with up as (0, 1, 0). Straight down
    // that product is (0, 0, 0) and gives no direction, so the camera's own right axis, column
    // zero, is expected unchanged.
    const Case cases[] = {
        {"straight down", Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)},
        {"along +z", Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        RenderCameraMatrices camera;
        camera.cameraToWorld.SetIdentity();
        camera.cameraToWorld.SetAxisX(c.right);
        camera.cameraToWorld.SetAxisZ(c.forward);
        camera.cullingMask = 0x80000000u; // no refresh
        Manager().OnCameraPreRender(camera);
        const float* tangent =
            Manager().GetCameraBlock().GetVector(FastPropertyName("_BillboardTangent").index);
        // A null pointer here would mean that the block lacks the property; the assert stops the
        // test before the pointer is read.
        ASSERT_NE(tangent, nullptr) << c.name;
        EXPECT_NEAR(tangent[0], c.tangent.x, 1e-6f) << c.name;
        EXPECT_NEAR(tangent[1], c.tangent.y, 1e-6f) << c.name;
        EXPECT_NEAR(tangent[2], c.tangent.z, 1e-6f) << c.name;
    }
}

TEST_F(BillboardTest, InstancesExpandWithRebasedIndicesAndZeroScaleAddsNothing)
{
    BillboardAsset* asset = NewAsset("Tree", 1);
    const int32_t id = asset->GetInstanceID();
    Manager().AddBillboard(id);
    Material* material = Manager().GetBatchMaterial(id);
    // A batch has to be open before instances are added, and BeginBatch must accept the material
    // first.
    ASSERT_TRUE(Manager().BeginBatch(material, PassChannels(kBillboardChannelMask)));
    // The first scale is 0, so the instance would have no area; it must leave no pending words
    // behind.
    Manager().AddInstance(id, Vector3f(1, 2, 3), 0.0f, 1.0f, 0, 0);
    EXPECT_TRUE(Manager().GetPendingWords().empty());
    Manager().AddInstance(id, Vector3f(1, 2, 3), 2.0f, 3.0f, 0.5f, 0);
    Manager().AddInstance(id, Vector3f(4, 5, 6), 1.0f, 1.0f, 0.25f, 0);
    Manager().FlushBatch();
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    const RecordedBatch& batch = m_Device.m_Batches[0];
    // Each instance brings the four outline vertices, so the second one's indices are the first
    // one's plus 4: 0, 1, 2 become 4, 5, 6.
    EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    ASSERT_EQ(batch.vertexCount(), 8u);
    float second[10];
    // Vertex 5 is outline vertex 1 of the second instance (4 + 1). Of the ten floats copied, 0 to
    // 2 are the position, 4 and 5 the outline point, and 6 to 9 the last four arguments of
    // AddInstance.
    std::memcpy(second, batch.vertices.data() + 5 * kBillboardVertexStride, sizeof(second));
    EXPECT_EQ(Vector3f(second[0], second[1], second[2]), Vector3f(4, 5, 6));
    EXPECT_EQ(Vector2f(second[4], second[5]), Vector2f(1, 0)) << "outline vertex 1";
    EXPECT_EQ(Vector4f(second[6], second[7], second[8], second[9]), Vector4f(1, 1, 0.25f, 0));
    // m_Material is the material the assets name, not one the manager made, so it can't open a
    // batch.
    EXPECT_FALSE(Manager().BeginBatch(m_Material, PassChannels(kBillboardChannelMask)))
        << "not a batch material";
}

TEST(BillboardExpansionTest, BadSlotsAndIndicesPastTheOutlineAreSkipped)
{
    const float outline[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t good[3] = {0, 1, 2};
    // Index 4 is one past the last of the four outline vertices.
    const uint16_t bad[3] = {0, 1, 4};
    const BatchBillboardItem goodItem{outline, 4, good, 3};
    const BatchBillboardItem badItem{outline, 4, bad, 3};
    // Slot 0 holds a usable item, slot 1 one with a bad index, and slots 2 and 3 are empty.
    const BatchBillboardItem* table[4] = {&goodItem, &badItem, nullptr, nullptr};
    std::vector<uint32_t> words;
    // Two good instances surround a bad index, an empty slot and a slot far past the four-entry
    // table, so a skip must not stop the instances after it.
    for (uint32_t slot : {0u, 1u, 2u, 200u, 0u})
    {
        // Each instance takes eight words, with the slot in the top byte of the fourth; 0x3F800000
        // is the bit pattern of 1.0f. The slot is unsigned, so 200 << 24 does not overflow a
        // signed int.
        const uint32_t w[8] = {0, 0, 0, slot << 24, 0x3F800000u, 0x3F800000u, 0, 0};
        words.insert(words.end(), w, w + 8);
    }
    std::vector<uint8_t> vertices(16 * kBillboardVertexStride);
    std::vector<uint16_t> indices(16);
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // The false result reports that something was skipped; the good instances are still written
    // and counted.
    EXPECT_FALSE(ExpandBillboardInstances(table, 4, words.data(), int(words.size()), vertices.data(),
                                          indices.data(), 0, 16, 16, vertexCount, indexCount));
    EXPECT_EQ(vertexCount, 8u) << "two good instances";
    // The skipped instances use up no vertices, so the second good one is rebased by 4 and not by
    // a larger number.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + indexCount),
              (std::vector<uint16_t>{0, 1, 2, 4, 5, 6}));
}

// ---- the renderer ----

class BillboardRendererTest : public BillboardTest
{
protected:
    void SetUp() override
    {
        BillboardTest::SetUp();
        // SetUp runs for each test, but the messages are registered once per process, hence the
        // static flag.
        static bool s_Messages = false;
        if (!s_Messages)
        {
            s_Messages = true;
            RegisterAllClassesAndMessages();
        }
        // The renderers use this global manager, not the one behind Manager(). It is set up after
        // the base SetUp, once the test device is installed.
        InitializeBillboardBatchManager();
    }

    BillboardRenderer* NewRenderer(BillboardAsset* asset)
    {
        // Stored in m_GameObjects before the component is added, so TearDown destroys the object
        // even when adding fails.
        m_GameObjects.push_back(CreateGameObject("Tree", 1, 0, "Transform", nullptr));
        std::string error;
        auto* renderer = static_cast<BillboardRenderer*>(AddComponentChecked(
            *m_GameObjects.back(), BillboardRenderer::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(renderer, nullptr) << error;
        renderer->SetBillboard(PPtr<BillboardAsset>(asset->GetInstanceID()));
        return renderer;
    }

    // Joins the scene and picks up the batch data, as a frame and a camera would.
    void Settle()
    {
        // The order matters: pending renderers are processed first, the camera callback then lets
        // the global manager do its work, and RefreshRegistry comes last to fetch the result.
        // Tests call this before they ask a renderer for its batch material or mesh.
        Renderer::UpdatePendingRenderers();
        RenderCameraMatrices camera;
        camera.cameraToWorld.SetIdentity();
        GetBillboardBatchManager().OnCameraPreRender(camera);
        BillboardRenderer::RefreshRegistry();
    }

    std::vector<BatchInstanceData> Items(const std::vector<BillboardRenderer*>& renderers)
    {
        // The items keep the order of the renderers and point at them, so the renderers must
        // outlive the list.
        std::vector<BatchInstanceData> items(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            items[i].node = renderers[i];
            items[i].worldMatrix = renderers[i]->GetTransformInfo().worldMatrix;
        }
        return items;
    }
};

TEST_F(BillboardRendererTest, RotationAboutYOnlyAndScaleXYX)
{
    struct Case
    {
        Vector3f euler;
        Vector3f scale;
        float angle;
        Vector3f drawnScale;
    };
    // 370 degrees wraps to 10, which is 0.1745329 radians. In the second case the 30 degrees about
    // x are dropped, and scale (2, 3, 4) is drawn as (2, 3, 2) because z takes the x scale.
    const Case cases[] = {
        {Vector3f(0, 370, 0), Vector3f(1, 1, 1), 0.1745329f, Vector3f(1, 1, 1)},
        {Vector3f(30, 0, 0), Vector3f(2, 3, 4), 0.0f, Vector3f(2, 3, 2)},
    };
    BillboardAsset* asset = NewAsset("Tree", 1);
    for (const Case& c : cases)
    {
        BillboardRenderer* renderer = NewRenderer(asset);
        renderer->GetTransform().SetLocalEulerAngles(c.euler);
        renderer->GetTransform().SetLocalScale(c.scale);
        const Matrix4x4f& world = renderer->GetTransformInfo().worldMatrix;
        EXPECT_NEAR(renderer->GetAngle(), c.angle, 1e-5f);
        // The diagonal must hold the bare scale even when the angle is 10 degrees, where a rotated
        // matrix would have cos 10 = 0.985. The turn is reported by GetAngle and is not in the
        // matrix.
        EXPECT_NEAR(world.Get(0, 0), c.drawnScale.x, 1e-5f);
        EXPECT_NEAR(world.Get(1, 1), c.drawnScale.y, 1e-5f);
        EXPECT_NEAR(world.Get(2, 2), c.drawnScale.z, 1e-5f);
        // A rotation about x that reached the matrix would show up in this element.
        EXPECT_NEAR(world.Get(1, 2), 0.0f, 1e-6f) << "no tilt";
    }
}

TEST_F(BillboardRendererTest, LocalBoundsAreHalfTheHeightDeep)
{
    BillboardAsset* asset = NewAsset("Tree", 1);
    // The size is changed before NewRenderer hands the asset to the renderer, so the bounds are
    // taken from these values.
    asset->width = 4;
    asset->bottom = 1;
    asset->height = 6;
    BillboardRenderer* renderer = NewRenderer(asset);
    const AABB& local = renderer->GetTransformInfo().localAABB;
    // The centre is bottom + height / 2 = 1 + 3 = 4 up the y axis. The extents are width / 2 = 2
    // and height / 2 = 3, and the depth repeats the 3.
    EXPECT_EQ(local.GetCenter(), Vector3f(0, 4, 0));
    EXPECT_EQ(local.GetExtent(), Vector3f(2, 3, 3));
}

TEST_F(BillboardRendererTest, RenderersOfOneAssetShareANodeAndTheEntryOutlivesOne)
{
    BillboardAsset* asset = NewAsset("Tree", 1);
    const int32_t id = asset->GetInstanceID();
    BillboardRenderer* first = NewRenderer(asset);
    BillboardRenderer* second = NewRenderer(asset);
    Settle();
    EXPECT_EQ(BillboardRenderer::CountRegistered(id), 2u);
    ASSERT_NE(first->GetBatchMaterial(), nullptr);
    EXPECT_EQ(first->GetBatchMaterial(), second->GetBatchMaterial());
    // Disabling takes the renderer out of the registry at once; the checks below run without
    // another Settle.
    first->SetEnabled(false);
    EXPECT_FALSE(first->IsRegistered());
    EXPECT_EQ(BillboardRenderer::CountRegistered(id), 1u);
    // The manager's entry has to survive, since the second renderer still draws from it.
    ASSERT_NE(GetBillboardBatchManager().FindEntry(id), nullptr);
    EXPECT_EQ(GetBillboardBatchManager().FindEntry(id)->refCount, 1);
    EXPECT_NE(second->GetBatchMaterial(), nullptr);
}

TEST_F(BillboardRendererTest, RunsSplitWithoutDynamicBatchingAndPastTheVertexLimit)
{
    struct Case
    {
        const char* name;
        int outlineVertices;
        bool batching;
        size_t singleDraws;
        size_t batches;
    };
    // Three quads make 12 vertices and go out as one batch, or as three single draws when batching
    // is off. At 33000 outline vertices even two instances need 66000, past the limit of 65535, so
    // each is drawn alone although batching is allowed.
    const Case cases[] = {
        {"batched", 4, true, 0, 1},
        {"not allowed", 4, false, 3, 0},
        {"past 65535 vertices", 33000, true, 3, 0},
    };
    for (const Case& c : cases)
    {
        BillboardAsset* asset = NewAsset("Tree", 1, nullptr, c.outlineVertices);
        std::vector<BillboardRenderer*> renderers = {NewRenderer(asset), NewRenderer(asset),
                                                     NewRenderer(asset)};
        // The new renderers need their mesh and material before they can draw.
        Settle();
        ASSERT_NE(renderers[0]->GetBillboardMesh(), nullptr) << c.name;
        // Clears whatever earlier cases or settling recorded, so the counts cover the
        // RenderMultiple call alone.
        m_Device.m_DrawCalls.clear();
        m_Device.m_Batches.clear();
        std::vector<BatchInstanceData> items = Items(renderers);
        // Called on the first renderer, but it draws the whole run: the items carry the other two.
        renderers[0]->RenderMultiple(items.data(), items.size(), PassChannels(kBillboardChannelMask),
                                     c.batching);
        EXPECT_EQ(m_Device.m_DrawCalls.size(), c.singleDraws) << c.name;
        EXPECT_EQ(m_Device.m_Batches.size(), c.batches) << c.name;
    }
}

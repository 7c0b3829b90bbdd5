// The meta pass on the OpenGL ES devices (Mesa): a plane with "Sample/Diffuse" (red, over a white
// texture) whose lightmap UVs cover the middle of the UV square renders through GIAtlasUpload at
// 16 x 16; the read-back is in RGBA order, fully covered inside the plane's UVs and transparent
// outside, and the device's target, viewport and matrices are what they were before.

#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GlobalIllumination/GIDebugView.h"
#include "Runtime/GlobalIllumination/GIMetaPass.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/PlatformServices/tests/ConsoleCapture.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace
{
// A multiple of four, so lightmap UVs 0.25 and 0.75 fall exactly on texel borders 4 and 12.
constexpr int kAtlasSide = 16;

// Climbs four parents from this source file (tests, GlobalIllumination, Runtime, then the root)
// and goes down into PlayerData, so the source tree must be present at run time. A file that can't
// be opened gives an empty string, which MakePlane reports.
std::string ReadDiffuseShader()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
        "Sources" / "Shaders" / "Sample-Diffuse.shader";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GIMetaPassGLTest : public CameraGLFixture
{
protected:
    // The 32 x 32 size matters to the debug view test, whose window rectangle and sampled pixels
    // are worked out from it.
    GIMetaPassGLTest() : CameraGLFixture(32, 32) {}

    void TearDown() override
    {
        // the pooled target belongs to this test's context
        FlushTempBufferPool();
        // The game objects go before the mesh and material that their renderers refer to.
        DestroyGameObjects();
        // Entries are still null when a test left before MakePlane, hence the check in the loop.
        for (Object* object : {static_cast<Object*>(m_Mesh), static_cast<Object*>(m_Material),
                               static_cast<Object*>(m_Texture), static_cast<Object*>(m_Shader)})
            if (object != nullptr)
                DestroySingleObject(object);
        CameraGLFixture::TearDown();
    }

    // Builds shader, texture, material, mesh and renderer in that order, since each later object
    // refers to earlier ones. It returns a value, so it uses EXPECT (ASSERT needs a void function)
    // and gives null when the component can't be added; callers assert on that. The assets stay in
    // the fixture's fields for TearDown to destroy.
    MeshRenderer* MakePlane()
    {
        const std::string text = ReadDiffuseShader();
        EXPECT_FALSE(text.empty());
        m_Shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        EXPECT_TRUE(m_Shader->SetScriptText(text.c_str()));
        void* memory = AllocateObjectMemory(sizeof(Texture2D), kMemBaseObject);
        m_Texture = new (memory) Texture2D(kMemBaseObject, kCreateObjectDefault);
        Object::AllocateInstanceID(m_Texture);
        m_Texture->Reset();
        EXPECT_TRUE(m_Texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        // All bytes at 255 make the texture white and opaque, so the expected colours follow from
        // the material's colour alone.
        std::memset(m_Texture->GetRawImageData(), 0xFF, m_Texture->GetRawImageDataSize());
        m_Texture->Apply(false, false);
        m_Material = Material::CreateMaterial(m_Shader, 0);
        // Pure red shows the channel order: a read-back left in ARGB order would have 255 in the
        // first byte as well, but also in the second, where the albedo test wants 0.
        m_Material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        m_Material->SetTexture(FastPropertyName("_MainTex").index, m_Texture);

        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        const Vector3f positions[4] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
        const Vector2f uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // the lightmap UVs: the middle half of the square
        const Vector2f lightmapUVs[4] = {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}};
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetUVs(0, uvs, 4);
        // Channel 1 carries the lightmap UVs. They differ from channel 0, which spans the whole
        // square, so rendering with the wrong channel would cover the full atlas and fail the
        // outside checks.
        m_Mesh->SetUVs(1, lightmapUVs, 4);
        // Both triangles share the diagonal from vertex 0 to vertex 2; the material slot test
        // later splits the plane along it.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(m_Mesh->SetTrianglesUInt16(0, indices, 6, kPrimitiveTriangles));

        GameObject& plane = MakeGameObject("GI plane", Vector3f(0, 0, 0), Quaternionf::identity());
        auto* renderer = static_cast<MeshRenderer*>(Add(plane, MeshRenderer::kClassID));
        if (renderer == nullptr)
            return nullptr;
        renderer->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        renderer->SetMaterial(PPtr<Material>(m_Material->GetInstanceID()), 0);
        return renderer;
    }

    // Null until MakePlane fills them; TearDown relies on that.
    Shader* m_Shader = nullptr;
    Texture2D* m_Texture = nullptr;
    Material* m_Material = nullptr;
    Mesh* m_Mesh = nullptr;
};

TEST_P(GIMetaPassGLTest, AlbedoReadsBackInRGBAOrderInsideThePlaneAndRestoresTheDevice)
{
    // Leaves before touching the device when the fixture has skipped or failed the test.
    if (IsSkipped() || HasFatalFailure())
        return;
    MeshRenderer* renderer = MakePlane();
    ASSERT_NE(renderer, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    // Without a meta pass in its own material the plane would go to the default material, and the
    // colours below would test the fallback instead.
    ASSERT_GE(FindMetaPassIndex(m_Material), 0);

    GfxDevice& device = *m_Device;
    // An off-origin, non-square viewport, like the shifted view matrix below, can't be mistaken
    // for a default, so the final checks prove a restore and not a mere reset.
    const int32_t viewport[4] = {3, 2, 20, 10};
    device.SetViewport(viewport);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    device.SetProjectionMatrix(projection);
    void* const target = device.GetActiveRenderTexture();

    GIRendererRecords records(kMemTempAlloc);
    // Scale 1 and offset 0 leave the lightmap UVs where the mesh has them, so the plane lands on
    // texels 4 to 11 both ways.
    records.push_back(GIRendererRecord{renderer->GetInstanceID(), {1, 1, 0, 0}, {1, 1}, {0, 0}});
    // The fill 0xAB is 171, which is neither of the alpha values checked below (255 and 0), so
    // texels that were never written fail on both sides of the border.
    std::vector<uint8_t> image(size_t(kAtlasSide) * kAtlasSide * 4, 0xAB);
    ASSERT_TRUE(GIAtlasUpload(kGIMetaModeAlbedo, kAtlasSide, kAtlasSide, records, kGIMetaAlbedo, image.data()));

    // Four bytes per texel, rows packed: texel (4, 4) starts at byte (4 * 16 + 4) * 4 = 272.
    auto texel = [&](int x, int y) { return image.data() + (size_t(y) * kAtlasSide + size_t(x)) * 4; };
    for (int y = 0; y < kAtlasSide; ++y)
    {
        for (int x = 0; x < kAtlasSide; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            const uint8_t* t = texel(x, y);
            if (inside)
            {
                EXPECT_EQ(t[3], 255);
                EXPECT_GT(t[0], 200); // red, held under the 0.97 ceiling
                EXPECT_EQ(t[1], 0);
                EXPECT_EQ(t[2], 0);
            }
            else if (x < 3 || x > 12 || y < 3 || y > 12)
            {
                // Texels in row or column 3 and 12 touch the plane's edge and may be covered or
                // not, so neither branch checks them.
                EXPECT_EQ(t[3], 0);
            }
        }
    }

    int32_t after[4];
    device.GetViewport(after);
    EXPECT_EQ(std::vector<int32_t>(after, after + 4), std::vector<int32_t>(viewport, viewport + 4));
    EXPECT_EQ(device.GetActiveRenderTexture(), target);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(device.GetViewMatrix().m_Data[i], view.m_Data[i]) << i;
    // The upload uses the raster switch for its second render, so it has to be back at 0 when the
    // call returns.
    EXPECT_EQ(device.GetRasterSwitch(), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(device.GetProjectionMatrix().m_Data[i], projection.m_Data[i]) << i;
}

// Emission draws only materials whose GI flags ask for it: coverage (alpha) at the plane's centre.
TEST_P(GIMetaPassGLTest, EmissionDrawsOnlyMaterialsWithTheWantedEmission)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    MeshRenderer* renderer = MakePlane();
    ASSERT_NE(renderer, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    struct Case
    {
        uint32_t materialFlags;
        uint32_t renderFlags;
        bool drawn;
    };
    // As the rows show, material bit 1 stands for realtime emission, 2 for baked and 4 for black.
    // A material is drawn when a kind it has is also asked for and bit 4 is clear: 2 against
    // realtime alone fails, 2 against both passes, and 1 | 4 against both fails although the
    // realtime kind matches.
    const Case cases[] = {
        {2, kGIMetaRealtimeEmission, false},                          // baked only, realtime asked
        {2, kGIMetaRealtimeEmission | kGIMetaBakedEmission, true},    // baked asked too
        {1, kGIMetaRealtimeEmission, true},                           // realtime
        {1 | 4, kGIMetaRealtimeEmission | kGIMetaBakedEmission, false}, // black emission
        {2 | 4, kGIMetaRealtimeEmission | kGIMetaBakedEmission, false},
    };
    GIRendererRecords records(kMemTempAlloc);
    records.push_back(GIRendererRecord{renderer->GetInstanceID(), {1, 1, 0, 0}, {1, 1}, {0, 0}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.materialFlags << " / " << c.renderFlags);
        m_Material->SetLightmapFlags(c.materialFlags);
        // Refilled for each case, so a result left by an earlier case can't pass for this one.
        std::vector<uint8_t> image(size_t(kAtlasSide) * kAtlasSide * 4, 0xAB);
        ASSERT_TRUE(GIAtlasUpload(kGIMetaModeEmission, kAtlasSide, kAtlasSide, records, c.renderFlags, image.data()));
        // Texel (8, 8) lies well inside the covered range of 4 to 11, at byte (8 * 16 + 8) * 4 =
        // 544.
        const uint8_t* centre = image.data() + (size_t(8) * kAtlasSide + 8) * 4;
        // Alpha has to tell drawn from undrawn, because the colour is black in both cases.
        EXPECT_EQ(centre[3], c.drawn ? 255 : 0);
        // the meta pass gives no emission of its own
        EXPECT_EQ(centre[0], 0);
    }
}

// Runs each test of this fixture once per value. That includes the TEST_P bodies further down,
// since gtest combines tests and values when it starts, not at this line.
INSTANTIATE_TEST_SUITE_P(Apis, GIMetaPassGLTest, ::testing::Values(2, 3));
} // namespace

namespace
{
// Same path as ReadDiffuseShader but with the file name as a parameter; it too gives an empty
// string when the file can't be read.
std::string ReadSourceShader(const char* name)
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
        "Sources" / "Shaders" / name;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// The debug view in a frame: a white frame one pixel around the texture quad in the corner, the
// texture inside it, and the plane's UV charts drawn over the texture where its lightmap UVs lie.
TEST_P(GIMetaPassGLTest, DebugViewDrawsTheTextureFramedWithItsCharts)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    MeshRenderer* renderer = MakePlane();
    ASSERT_NE(renderer, nullptr);
    ASSERT_FALSE(HasFatalFailure());

    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mapper, nullptr);
    // The manager slot is global, so its previous content is kept and put back at the end.
    Object* previousMapper = ManagerPtrByIndex(kManagerIndexScriptMapper);
    SetManagerPtrByIndex(kManagerIndexScriptMapper, mapper);
    // Collects what this test makes beyond the fixture's own fields, because TearDown does not
    // know about these objects.
    std::vector<Object*> made;
    const std::pair<const char*, const char*> shaders[] = {
        {"Internal-GIDebugTextureUV.shader", "Hidden/GIDebug/TextureUV"},
        {"Unlit-Color.shader", "Unlit/Color"},
        {"Internal-GIDebugUV1sAsPositions.shader", "Hidden/GIDebug/UV1sAsPositions"}};
    for (const auto& [file, name] : shaders)
    {
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        const std::string text = ReadSourceShader(file);
        EXPECT_TRUE(shader->SetScriptText(text.c_str())) << file;
        mapper->AddShader(PPtr<Shader>(shader->GetInstanceID()), name);
        made.push_back(shader);
    }
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0));
    for (size_t i = 0; i < 8 * 8; ++i)
    {
        // Opaque green with no red or blue, so a rise in those two channels can only come from
        // something drawn over the texture.
        uint8_t* texel = texture->GetRawImageData() + i * 4;
        texel[0] = 0, texel[1] = 255, texel[2] = 0, texel[3] = 255;
    }
    texture->Apply(false, false);
    made.push_back(texture);

    // Matches the back buffer's size; the expected quad leaves 5 pixels on each side, 32 - 10 =
    // 22.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 32.0f, 32.0f));
    GfxDevice& device = *m_Device;
    device.BeginFrame();
    const int32_t whole[4] = {0, 0, 32, 32};
    device.SetViewport(whole);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Clearing to black is what makes the check outside the frame meaningful.
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    {
        // The inner scope ends the view's life before the shaders and the texture are destroyed
        // below.
        GIDebugView view;
        view.DrawGIDebugTextureQuads(*texture, *renderer, 3, 1.0f);
        // 22 x 22 at (5, 5) in a 32 x 32 window; the frame one pixel larger all round
        EXPECT_EQ(std::vector<int32_t>(view.GetTextureViewport(), view.GetTextureViewport() + 4),
                  (std::vector<int32_t>{5, 5, 22, 22}));
        EXPECT_EQ(std::vector<int32_t>(view.GetFrameViewport(), view.GetFrameViewport() + 4),
                  (std::vector<int32_t>{4, 4, 24, 24}));
        device.EndFrame();

        // The four points follow from the viewports. Pixel 4 is the frame's one-pixel border, 6 is
        // inside the quad but before the charts, which begin at 5 + 0.25 * 22 = 10.5, 1 is outside
        // the frame, and 16 is the middle of the quad, 5 + 11.
        const std::array<uint8_t, 4> frame = m_Context->ReadBackBufferPixel(4, 4);
        const std::array<uint8_t, 4> corner = m_Context->ReadBackBufferPixel(6, 6);
        const std::array<uint8_t, 4> outside = m_Context->ReadBackBufferPixel(1, 1);
        const std::array<uint8_t, 4> chart = m_Context->ReadBackBufferPixel(16, 16);
        for (int c = 0; c < 3; ++c)
            EXPECT_GT(int(frame[size_t(c)]), 240) << "frame channel " << c;
        EXPECT_GT(int(corner[1]), 200);
        EXPECT_LT(int(corner[0]), 40);
        EXPECT_LT(int(outside[0]) + outside[1] + outside[2], 10);
        // the chart colour blended over the texture where the plane's lightmap UVs lie
        EXPECT_GT(int(chart[0]), int(corner[0]) + 20);
        // Measured against the bare texture at the corner, so the test asks for a visible blend
        // without fixing the chart's exact colour.
        EXPECT_GT(int(chart[2]), int(corner[2]) + 20);
    }
    GetRenderManager().Reset();
    // The old mapper goes back before this one is destroyed, so the global slot never points at a
    // dead object.
    SetManagerPtrByIndex(kManagerIndexScriptMapper, previousMapper);
    for (Object* object : made)
        DestroySingleObject(object);
    DestroySingleObject(mapper);
}

// Two material slots draw their two sub-meshes under the one lightmap ST: each half of the plane
// takes its own material's albedo. A slot whose material has no meta pass falls back to the
// default material; when that has none either, the console line comes once for each such pair
// and the half stays uncovered.
TEST_P(GIMetaPassGLTest, MaterialSlotsDrawTheirSubMeshesAndMetaLessSlotsReportOncePerPair)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    MeshRenderer* renderer = MakePlane();
    ASSERT_NE(renderer, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    // sub-mesh 0: the triangle above the UV diagonal, sub-mesh 1: the one below
    m_Mesh->SetSubMeshCount(2);
    const uint16_t upper[3] = {0, 1, 2};
    const uint16_t lower[3] = {0, 2, 3};
    ASSERT_TRUE(m_Mesh->SetTrianglesUInt16(0, upper, 3, kPrimitiveTriangles));
    ASSERT_TRUE(m_Mesh->SetTrianglesUInt16(1, lower, 3, kPrimitiveTriangles));
    Material* green = Material::CreateMaterial(m_Shader, 0);
    green->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    green->SetTexture(FastPropertyName("_MainTex").index, m_Texture);
    // Created without a shader; the next check confirms that it has no meta pass.
    Material* metaLess = Material::CreateMaterial(nullptr, 0);
    ASSERT_LT(FindMetaPassIndex(metaLess), 0);
    // The last part of the test needs a default material without a meta pass, so this is settled
    // before anything else.
    ASSERT_LT(FindMetaPassIndex(Material::GetDefaultMaterial()), 0);
    // The slot count is raised first so that index 1 exists when the green material is set.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(PPtr<Material>(m_Material->GetInstanceID()), 0);
    renderer->SetMaterial(PPtr<Material>(green->GetInstanceID()), 1);

    GIRendererRecords records(kMemTempAlloc);
    records.push_back(GIRendererRecord{renderer->GetInstanceID(), {1, 1, 0, 0}, {1, 1}, {0, 0}});
    std::vector<uint8_t> image(size_t(kAtlasSide) * kAtlasSide * 4, 0);
    ASSERT_TRUE(GIAtlasUpload(kGIMetaModeAlbedo, kAtlasSide, kAtlasSide, records, kGIMetaAlbedo, image.data()));
    auto texel = [&](int x, int y) { return image.data() + (size_t(y) * kAtlasSide + size_t(x)) * 4; };
    // well inside each triangle: (5, 10) above the diagonal, (10, 5) below
    const uint8_t* a = texel(5, 10);
    const uint8_t* b = texel(10, 5);
    EXPECT_EQ(a[3], 255);
    EXPECT_EQ(b[3], 255);
    // Exactly one half may be red and exactly one green. Comparing the halves this way avoids
    // fixing which of them slot 0 covers; the third check then ties a red upper texel to a green
    // lower one.
    EXPECT_NE(a[0] > 200, b[0] > 200) << "one half red";
    EXPECT_NE(a[1] > 200, b[1] > 200) << "the other half green";
    EXPECT_EQ(a[0] > 200, b[1] > 200);

    // A slot without a meta pass draws with the default material (given a meta pass here).
    Material* fallback = Material::GetDefaultMaterial();
    // The default material is shared beyond this test, so its shader is remembered and given back
    // after the upload.
    Shader* const fallbackShader = fallback->GetShader();
    // Must be read now: a and b point into image, which is cleared before the next upload.
    const bool slotZeroAbove = a[0] > 200;
    fallback->SetShader(m_Shader);
    fallback->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    fallback->SetTexture(FastPropertyName("_MainTex").index, m_Texture);
    renderer->SetMaterial(PPtr<Material>(metaLess->GetInstanceID()), 0);
    std::fill(image.begin(), image.end(), uint8_t(0));
    ASSERT_TRUE(GIAtlasUpload(kGIMetaModeAlbedo, kAtlasSide, kAtlasSide, records, kGIMetaAlbedo, image.data()));
    // Put back straight after the upload, since the part below needs the default material to be
    // without a meta pass again.
    fallback->SetShader(fallbackShader);
    // Slot 1 still holds green, so blue in slot 0's half can only come from the default material.
    const uint8_t* defaulted = slotZeroAbove ? texel(5, 10) : texel(10, 5); // slot 0's half
    EXPECT_EQ(defaulted[3], 255);
    EXPECT_GT(defaulted[2], 200);
    EXPECT_EQ(defaulted[0], 0);

    // Both slots without a meta pass and no default to fall back on: one line per pair.
    renderer->SetMaterial(PPtr<Material>(metaLess->GetInstanceID()), 0);
    renderer->SetMaterial(PPtr<Material>(metaLess->GetInstanceID()), 1);
    {
        // The captured lines are shared data behind a mutex; old ones are dropped so the count
        // below starts from zero.
        std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
        ConsoleLines().clear();
    }
    // one render (the upload renders twice: plain and with the raster switch)
    SetPrintConsoleHook(&CaptureConsole);
    MetaPassAlbedoRender(kGIMetaAlbedo, records, kGIMetaModeAlbedo);
    SetPrintConsoleHook(nullptr);
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
        // The swap takes the lines out and leaves the shared list empty in one step under the
        // lock.
        lines.swap(ConsoleLines());
    }
    const std::string expected =
        "GI: material does not have Meta pass, and could not find default material. Object will not be affecting GI.\n";
    // Both slots hold the same material and still give two lines, so reports are counted per slot
    // and not per material.
    EXPECT_EQ(lines, (std::vector<std::string>{expected, expected}));
    std::fill(image.begin(), image.end(), uint8_t(0));
    SetPrintConsoleHook(&CaptureConsole);
    // The upload succeeds even though nothing gets drawn. The hook is set again to catch the
    // repeated lines, which are thrown away below.
    EXPECT_TRUE(GIAtlasUpload(kGIMetaModeAlbedo, kAtlasSide, kAtlasSide, records, kGIMetaAlbedo, image.data()));
    SetPrintConsoleHook(nullptr);
    {
        std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
        ConsoleLines().clear();
    }
    EXPECT_EQ(texel(5, 10)[3], 0);
    EXPECT_EQ(texel(10, 5)[3], 0);
    // These two are locals and not fixture fields, so TearDown would not destroy them.
    DestroySingleObject(green);
    DestroySingleObject(metaLess);
}

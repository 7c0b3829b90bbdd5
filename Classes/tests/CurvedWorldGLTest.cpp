// The curved world's own shader (the sample's "CurvedWorld/Unlit") on the OpenGL ES devices
// (Mesa): a floor strip running 60 units ahead of a camera is drawn with the bend and fog globals
// the curved-world controller pushes. With an X bend of 2 the strip's far end leaves the straight
// strip's place sideways; with the fog keyword on the far end takes the fog colour, with it off the
// floor keeps its own.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The aspect is 160/240, about 0.67, and CurvedGLProject, At and DrawnColumn all take the frame's
// size from these two constants, which also go to the fixture's constructor, so the arithmetic and
// the back buffer must change together.
constexpr int kCurvedGLWidth = 160;
constexpr int kCurvedGLHeight = 240;
constexpr float kCurvedGLPi = 3.14159265f;
// The camera: 2 units above the strip's near end, turned 10 degrees down, 60 degrees of view.
const Vector3f kCurvedGLCameraAt(0.0f, 2.0f, -2.0f);
constexpr float kCurvedGLPitch = 10.0f;
constexpr float kCurvedGLFov = 60.0f;
// Both tests sample the strip at z = 45, so the end has to stay well beyond that for the far row
// to hold floor pixels.
constexpr float kCurvedGLStripEnd = 60.0f;
// The floor's flat colour, the fog's and the clear colour: three far apart.
constexpr std::array<int, 3> kCurvedGLFloor = {200, 120, 40};
// Floor and fog differ by 160, 30 and 190 per channel, far more than the tolerance of 8, so no
// pixel can pass for both. Each sums to 360, well over the 30 that DrawnColumn needs to count a
// pixel as drawn.
constexpr std::array<int, 3> kCurvedGLFog = {40, 90, 230};

// Three parent steps lead from this source file through tests and Classes to the root that holds
// PlayerData. A file that cannot be opened gives an empty string, which MakeStrip turns into a
// fatal failure.
std::string ReadCurvedGLShader()
{
    const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                       "PlayerData" / "Sources" / "Shaders" / "CurvedWorld-Unlit.shader";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A quaternion takes half the angle, hence 360 and not 180 in the divisor: 10 degrees gives about
// 0.087 radians, which is 5 degrees.
Quaternionf CurvedGLAboutX(float degrees)
{
    const float half = degrees * kCurvedGLPi / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// Where a world point of the straight strip lands: column, and row from the bottom.
std::array<int, 2> CurvedGLProject(const Vector3f& world)
{
    // The offset from the camera is turned back by the pitch to get view height and depth, then
    // divided by the half extent of the view at that depth. For (0, 0, 45) the height is about
    // 6.19 and the depth 46.6, which lands on column 80, row 147; (0, 0, 1) lands on column 80,
    // row 28. The depth must be positive, so only points ahead of the camera may be passed.
    const float pitch = kCurvedGLPitch * kCurvedGLPi / 180.0f;
    const Vector3f d = world - kCurvedGLCameraAt;
    const float y = d.y * std::cos(pitch) + d.z * std::sin(pitch);
    const float z = -d.y * std::sin(pitch) + d.z * std::cos(pitch);
    const float tanHalf = std::tan(kCurvedGLFov * kCurvedGLPi / 360.0f);
    const float aspect = float(kCurvedGLWidth) / float(kCurvedGLHeight);
    return {int(std::floor((d.x / (z * tanHalf * aspect) + 1.0f) * 0.5f * kCurvedGLWidth)),
            int(std::floor((y / (z * tanHalf) + 1.0f) * 0.5f * kCurvedGLHeight))};
}

// A strip 2 units wide from z = 0 to the end, in 30 segments so that the bend can curve it.
void FillCurvedGLStrip(Mesh& mesh)
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    constexpr int segments = 30;
    // The bound is inclusive because 30 segments need 31 rows of vertices. Rows lie 2 units apart
    // and hold the left vertex first, then the right, an order the index loop relies on.
    for (int i = 0; i <= segments; ++i)
    {
        const float z = kCurvedGLStripEnd * float(i) / float(segments);
        for (float x : {-1.0f, 1.0f})
        {
            positions.push_back(Vector3f(x, 0.0f, z));
            normals.push_back(Vector3f(0.0f, 1.0f, 0.0f));
            uvs.push_back(Vector2f(x > 0.0f ? 1.0f : 0.0f, float(i) / float(segments)));
        }
    }
    for (int i = 0; i < segments; ++i)
    {
        // Segment i starts at vertex 2i, so segment 0 uses triangles 0, 2, 3 and 0, 3, 1. The last
        // index is 61, which fits easily in 16 bits.
        const uint16_t a = uint16_t(i * 2);
        // Clockwise seen from above, the front face.
        for (uint16_t k : {a, uint16_t(a + 2), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 1)})
            indices.push_back(k);
    }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetUVs(0, uvs.data(), uint32_t(uvs.size()));
    mesh.SetTrianglesUInt16(0, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles);
}

// Each test gets its own strip, camera and render settings, while the bend, fog and keyword state
// lives in the global shader state shared by the whole process. SetUp therefore writes all the
// values the tests depend on, and the tests change only the one they are about.
class CurvedWorldGLTest : public CameraGLFixture
{
protected:
    CurvedWorldGLTest() : CameraGLFixture(kCurvedGLWidth, kCurvedGLHeight) {}

    void SetUp() override
    {
        CameraGLFixture::SetUp();
        // The base may skip or fail, and a return from its SetUp does not stop this one, so the
        // state is checked before anything is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        Shader::CreateStaticTables();
        // The unary plus turns the lambda into a plain function pointer. The source is constant
        // while the test runs, and TearDown takes it away again.
        SetActiveColorSpaceSource(+[] { return 0; });
        // The current settings are remembered before the test's own object replaces them, so that
        // TearDown can put them back.
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        SetManagerPtrByIndex(kManagerIndexRenderSettings, ProduceCameraGLTestObject<RenderSettings>(m_Objects));
        MakeStrip();
        // A failed ASSERT inside MakeStrip leaves only that method, so its failure has to be
        // looked for here to end SetUp as well.
        ASSERT_FALSE(HasFatalFailure());
        GameObject& cameraObject = MakeGameObject("Curved Camera", kCurvedGLCameraAt, CurvedGLAboutX(kCurvedGLPitch));
        auto* camera = static_cast<Camera*>(Add(cameraObject, Camera::kClassID));
        ASSERT_NE(camera, nullptr);
        camera->SetClearFlags(kCameraClearSolidColor);
        // Black is what DrawnColumn treats as empty and what the bend test expects where the strip
        // used to be.
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(kCurvedGLFov);
        camera->SetFar(255.0f);
        camera->SetRenderingPath(kRenderPathForward);
        // The controller's globals, as it pushes them: no bend, the fog between 5 and 30.
        SetGlobal("_V_CW_X_Bend_Size_GLOBAL", 0.0f);
        SetGlobal("_V_CW_Y_Bend_Size_GLOBAL", 0.0f);
        SetGlobal("_V_CW_Z_Bend_Bias_GLOBAL", 0.0f);
        SetGlobal("_V_CW_Camera_Bend_Offset_GLOBAL", 0.0f);
        // The sampled points lie on either side of this range: the near one is about 3.3 units
        // deep in the view, the far one about 46.6.
        SetGlobal("_V_CW_Fog_Start_GLOBAL", 5.0f);
        SetGlobal("_V_CW_Fog_End_GLOBAL", 30.0f);
        SetGlobal("_V_CW_Fog_Density_GLOBAL", 1.0f);
        SetGlobal("_V_CW_IBL_Intensity_GLOBAL", 1.0f);
        GetGlobalShaderState().sheet.SetVector(
            FastPropertyName("_V_CW_Fog_Color_GLOBAL"),
            Vector4f(kCurvedGLFog[0] / 255.0f, kCurvedGLFog[1] / 255.0f, kCurvedGLFog[2] / 255.0f, 1.0f));
        SetKeywords(false);
        // Set last, so TearDown touches the keywords only after a SetUp that ran to its end.
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // This switches both ON keywords off but leaves both OFF keywords enabled; the two
            // calls after it clear those, so none of the four stays on for later tests.
            SetKeywords(false);
            GetGlobalShaderState().keywords.keywords.Disable(ShaderKeyword::Create("V_CW_GLOBAL_FOG_OFF"));
            GetGlobalShaderState().keywords.keywords.Disable(ShaderKeyword::Create("V_CW_GLOBAL_IBL_OFF"));
        }
        // The scene objects go first because the strip's renderer and filter refer to the material
        // and mesh destroyed below. The render settings pointer is restored before the loop too,
        // since the test's own settings object is in m_Objects.
        DestroyGameObjects();
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        GetRenderManager().Reset();
        SetActiveColorSpaceSource(nullptr);
        CameraGLFixture::TearDown();
    }

    // The value stays in the shared sheet until it is written again, which is why SetUp sets the
    // bend back to 0 for each test.
    static void SetGlobal(const char* name, float value)
    {
        GetGlobalShaderState().sheet.SetFloat(FastPropertyName(name), value);
    }
    // One keyword of each pair on, as the controller leaves them.
    static void SetKeywords(bool fog)
    {
        // The opposite keyword is disabled before its partner is enabled, so a pair is never on
        // together. IBL stays off whichever way the fog is set.
        ShaderKeywordSet& words = GetGlobalShaderState().keywords.keywords;
        words.Disable(ShaderKeyword::Create(fog ? "V_CW_GLOBAL_FOG_OFF" : "V_CW_GLOBAL_FOG_ON"));
        words.Enable(ShaderKeyword::Create(fog ? "V_CW_GLOBAL_FOG_ON" : "V_CW_GLOBAL_FOG_OFF"));
        words.Disable(ShaderKeyword::Create("V_CW_GLOBAL_IBL_ON"));
        words.Enable(ShaderKeyword::Create("V_CW_GLOBAL_IBL_OFF"));
    }

    void MakeStrip()
    {
        const std::string text = ReadCurvedGLShader();
        ASSERT_FALSE(text.empty());
        Shader* shader = ProduceCameraGLTestObject<Shader>(m_Objects);
        ASSERT_TRUE(shader->SetScriptText(text.c_str()));
        Texture2D* texture = ProduceCameraGLTestObject<Texture2D>(m_Objects);
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        // The 4 by 4 texture has 16 pixels of four bytes, which the loop fills with one colour, so
        // the sampled texel does not depend on the UVs. Apply must follow the writes for the
        // texture to show them.
        uint8_t* pixels = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i)
        {
            pixels[i * 4 + 0] = uint8_t(kCurvedGLFloor[0]);
            pixels[i * 4 + 1] = uint8_t(kCurvedGLFloor[1]);
            pixels[i * 4 + 2] = uint8_t(kCurvedGLFloor[2]);
            pixels[i * 4 + 3] = 255;
        }
        texture->Apply(false, false);
        Material* material = Material::CreateMaterial(shader, 0);
        // CreateMaterial is not given the list, unlike the helper used for the other objects, so
        // the material is added by hand for TearDown to destroy.
        m_Objects.push_back(material);
        // A white tint keeps the texture's colour as the one the tests compare with.
        material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        material->SetTexture(FastPropertyName("_MainTex").index, texture);
        Mesh* mesh = ProduceCameraGLTestObject<Mesh>(m_Objects);
        FillCurvedGLStrip(*mesh);
        GameObject& strip = MakeGameObject("Curved Strip", Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0, 0, 0, 1));
        auto* filter = static_cast<MeshFilter*>(Add(strip, MeshFilter::kClassID));
        auto* renderer = static_cast<MeshRenderer*>(Add(strip, MeshRenderer::kClassID));
        ASSERT_TRUE(filter != nullptr && renderer != nullptr);
        filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
    }

    // One frame; the back buffer, RGBA rows from the bottom.
    std::vector<uint8_t> RenderFrame()
    {
        // Renderer changes are brought up to date before the cameras draw. Global bend and keyword
        // changes made between two calls show in the next frame, which lets one test compare two
        // states.
        UpdateAllRenderers();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
        return m_Context->ReadBackBuffer();
    }

    static std::array<int, 3> At(const std::vector<uint8_t>& frame, int x, int y)
    {
        // Four bytes per pixel, rows from the bottom: column 80 of row 147 starts at byte (147 *
        // 160 + 80) * 4 = 94400. Coordinates are not checked, so they must lie inside the frame.
        const size_t i = (size_t(y) * kCurvedGLWidth + size_t(x)) * 4;
        return {frame[i], frame[i + 1], frame[i + 2]};
    }
    // The mean column of the drawn (not black) pixels of a row; -1 when the row is empty.
    static float DrawnColumn(const std::vector<uint8_t>& frame, int y)
    {
        int count = 0;
        long sum = 0;
        for (int x = 0; x < kCurvedGLWidth; ++x)
        {
            const std::array<int, 3> p = At(frame, x, y);
            if (p[0] + p[1] + p[2] > 30)
            {
                ++count;
                sum += x;
            }
        }
        // Columns 75 to 84 would give 79.5. The -1 cannot be mistaken for a column, as real means
        // start at 0.
        return count > 0 ? float(sum) / float(count) : -1.0f;
    }
    static void ExpectWithin(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance,
                             const char* what)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), tolerance)
                << what << " channel " << c << ": " << got[c] << " for " << want[c];
    }

    // Objects the fixture must destroy itself; game objects are not among them, as
    // DestroyGameObjects handles those.
    std::vector<Object*> m_Objects;
    Object* m_PreviousRenderSettings = nullptr;
    bool m_Ready = false;
};

TEST_P(CurvedWorldGLTest, AnXBendMovesTheFarEndSideways)
{
    const std::array<int, 2> near = CurvedGLProject(Vector3f(0.0f, 0.0f, 1.0f));
    const std::array<int, 2> far = CurvedGLProject(Vector3f(0.0f, 0.0f, 45.0f));
    // The unbent frame is the reference: both rows must show the strip here, or the comparisons
    // after the bend would mean nothing.
    const std::vector<uint8_t> straight = RenderFrame();
    const float straightNear = DrawnColumn(straight, near[1]);
    const float straightFar = DrawnColumn(straight, far[1]);
    ASSERT_GE(straightNear, 0.0f) << "the strip shows near the camera";
    ASSERT_GE(straightFar, 0.0f) << "the strip shows far ahead";
    EXPECT_NEAR(straightFar, kCurvedGLWidth / 2.0f, 3.0f) << "no bend: the far end is ahead";
    ExpectWithin(At(straight, far[0], far[1]), kCurvedGLFloor, 8, "the far end unfogged");

    SetGlobal("_V_CW_X_Bend_Size_GLOBAL", 2.0f);
    const std::vector<uint8_t> bent = RenderFrame();
    EXPECT_NEAR(DrawnColumn(bent, near[1]), straightNear, 2.0f) << "near the camera the strip stays";
    const float bentFar = DrawnColumn(bent, far[1]);
    // At this depth the strip is only about 9 pixels wide, so a shift of more than 10 clears its
    // old place entirely. A bend strong enough to carry it out of the row gives -1 and is accepted
    // too.
    EXPECT_TRUE(bentFar < 0.0f || bentFar > straightFar + 10.0f)
        << "the far end moved right (or out of the row): " << bentFar << " from " << straightFar;
    ExpectWithin(At(bent, far[0], far[1]), {0, 0, 0}, 8, "the straight strip's far place is left empty");
}

TEST_P(CurvedWorldGLTest, TheFogKeywordFadesTheFarEndIntoTheFogColour)
{
    const std::array<int, 2> far = CurvedGLProject(Vector3f(0.0f, 0.0f, 45.0f));
    const std::array<int, 2> near = CurvedGLProject(Vector3f(0.0f, 0.0f, 1.0f));
    // The floor colour near the camera shows that the fog depends on distance and does not simply
    // tint the frame. The second frame changes nothing but the keywords, so the far end's return
    // to the floor colour is down to them.
    SetKeywords(true);
    const std::vector<uint8_t> fogged = RenderFrame();
    ExpectWithin(At(fogged, far[0], far[1]), kCurvedGLFog, 8, "beyond the fog's end");
    ExpectWithin(At(fogged, near[0], near[1]), kCurvedGLFloor, 8, "before the fog's start");
    SetKeywords(false);
    const std::vector<uint8_t> clear = RenderFrame();
    ExpectWithin(At(clear, far[0], far[1]), kCurvedGLFloor, 8, "fog off");
}

// Both tests run once for each value, four runs in all.
INSTANTIATE_TEST_SUITE_P(Apis, CurvedWorldGLTest, ::testing::Values(2, 3));
} // namespace

// The sky on the recording device: the sphere it builds, which passes it draws for which
// materials, the lighting it sets up and its projection.

#include "Runtime/SceneLighting/Skybox.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"
#include "Runtime/SceneLighting/tests/ProjectorTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace
{
// A sky shader of `passes` passes; "lit" marks them forward-base, "grab" makes pass 0 a grab pass.
std::string SkyTestShader(int passes, bool lit, bool grab)
{
    // Opens two braces that the return statement closes; each ordinary pass closes its own three
    // inside the raw string.
    std::string text = "Shader \"Test/Sky\" {\nSubShader {\n";
    for (int pass = 0; pass < passes; ++pass)
    {
        if (grab && pass == 0)
        {
            // The grab pass takes the place of pass 0 rather than adding one, so six passes with a
            // grab leave five that can draw.
            text += "  GrabPass { }\n";
            continue;
        }
        text += "  Pass {\n";
        if (lit)
            text += "    Tags { \"LightMode\"=\"ForwardBase\" }\n";
        text += R"(    Program "vp" {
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
)";
    }
    return text + "}\n}\n";
}

class SkyboxTest : public ::testing::Test, public ProjectorTestBase
{
protected:
    void SetUp() override
    {
        SetUpProjectorTest();
        // Remembered before the recording device replaces it, and null if there was none, so
        // TearDown can put back exactly what it found.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<StatefulRecordingGfxDevice>();
        // Set before any test makes a shader, as are the capabilities below.
        m_Device->m_MakePrograms = true;
        SetGfxDevice(m_Device.get());
        GetGraphicsCaps().hasRenderToTexture = true; // grab passes need render textures
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        SetRealGfxDevice(m_Device.get());
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
    }

    void TearDown() override
    {
        // Runs while the recording device is still installed. The device object itself outlives
        // TearDown as a fixture member, so both global pointers are changed before it is
        // destroyed.
        ReleaseSkyboxBuffers();
        TearDownProjectorTest();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(m_PreviousDevice);
        ResetGraphicsCaps();
    }

    std::unique_ptr<StatefulRecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};

TEST_F(SkyboxTest, TheSphereIsClosedUnitLengthAndRefinedOnlyNearTheHorizon)
{
    const std::vector<SkyboxSphereVertex>& vertices = GetSkyboxSphereVertices();
    ASSERT_EQ(vertices.size() % 3, 0u);
    // 8 x 16 triangles after the uniform splits, more only from the horizon passes.
    EXPECT_GT(vertices.size() / 3, 128u);
    // Sums the flat triangles' areas; gaps would pull the total down and overlaps would push it
    // up.
    double area = 0.0;
    size_t smallNearHorizon = 0, smallElsewhere = 0;
    for (size_t i = 0; i < vertices.size(); i += 3)
    {
        Vector3f p[3];
        for (int k = 0; k < 3; ++k)
        {
            const SkyboxSphereVertex& v = vertices[i + size_t(k)];
            p[k] = Vector3f(v.position[0], v.position[1], v.position[2]);
            EXPECT_NEAR(Magnitude(p[k]), 1.0f, 1e-5f);
            EXPECT_EQ(v.uv[0], v.position[0]);
            EXPECT_EQ(v.color, 0xFFFFFFFFu);
        }
        // The cross product's length is twice the triangle's area, and its direction gives the
        // winding.
        const Vector3f n = Cross(p[1] - p[0], p[2] - p[0]);
        // Outward or inward, every triangle keeps the octahedron's winding.
        area += 0.5 * double(Magnitude(n));
        // A negative dot product with the corner sum means the normal points to the centre, where
        // the viewer of a sky stands.
        EXPECT_LT(Dot(n, p[0] + p[1] + p[2]), 0.0f) << "triangle " << i / 3;
        const float longest =
            std::max({Magnitude(p[0] - p[1]), Magnitude(p[1] - p[2]), Magnitude(p[2] - p[0])});
        const bool nearHorizon =
            std::fabs(p[0].y) <= 0.5f && std::fabs(p[1].y) <= 0.5f && std::fabs(p[2].y) <= 0.5f;
        // Two halvings of an octahedron's 90 degree edge leave 22.5 degrees, a chord of about
        // 0.39, so a triangle whose longest edge is under 0.3 has been split further.
        if (longest < 0.3f)
            ++(nearHorizon ? smallNearHorizon : smallElsewhere);
    }
    // Closed around the centre: the inscribed triangles cover nearly the unit sphere's area.
    EXPECT_GT(area, 0.95 * 4.0 * 3.14159265);
    // Flat triangles with corners on the sphere stay inside it, so a closed single layer can't
    // reach 4 pi, about 12.57; the lower bound is about 11.94.
    EXPECT_LT(area, 4.0 * 3.14159265);
    EXPECT_GT(smallNearHorizon, 0u);
    // One small triangle with a corner beyond |y| = 0.5 fails this: the extra splits must stay in
    // the horizon band.
    EXPECT_EQ(smallElsewhere, 0u);
}

TEST_F(SkyboxTest, SixUnlitPassesDrawSixFacesElseTheSphereAndGrabPassesNever)
{
    struct Case
    {
        const char* name;
        int passes;
        bool lit;
        bool grab;
        int draws;
        uint32_t stride;
        int vertices;
    };
    // Taken from the mesh itself, so the expected count follows any change in how finely the
    // sphere is split.
    const int sphere = int(GetSkyboxSphereVertices().size());
    const Case cases[] = {
        {"six unlit passes", 6, false, false, 6, 24, 6},
        {"six lit passes", 6, true, false, 6, 28, sphere},
        {"one unlit pass", 1, false, false, 1, 28, sphere},
        {"six passes, first a grab", 6, false, true, 5, 24, 6},
    };
    for (const Case& c : cases)
    {
        Material* material = MakeMaterial(MakeShader(SkyTestShader(c.passes, c.lit, c.grab).c_str()));
        // Cleared after the material is made, so only draws issued by RenderSkybox are counted.
        m_Device->m_Draws.clear();
        RenderSkybox(material, m_Camera);
        ASSERT_EQ(int(m_Device->m_Draws.size()), c.draws) << c.name;
        for (size_t i = 0; i < m_Device->m_Draws.size(); ++i)
        {
            const RecordedDraw& draw = m_Device->m_Draws[i];
            // The stride tells the two meshes apart: 24 bytes for the six faces, 28 for the
            // sphere.
            EXPECT_EQ(draw.stride, c.stride) << c.name;
            EXPECT_EQ(draw.range.vertexCount, c.vertices) << c.name;
            if (c.stride == 24)
            {
                // Each face owns six vertices at 6 x its pass index, not its draw index. With the
                // grab in pass 0, draw 0 is pass 1 and starts at vertex 6, and draw 4 starts at
                // 30.
                EXPECT_EQ(draw.range.firstVertex, int(6 * (i + (c.grab ? 1 : 0)))) << c.name;
            }
        }
    }
    m_Device->m_Draws.clear();
    // A null material is valid input and must draw nothing.
    RenderSkybox(nullptr, m_Camera);
    EXPECT_TRUE(m_Device->m_Draws.empty());
}

TEST_F(SkyboxTest, WithoutASunTheSkySeesNoLightAndAnInfiniteFarPlane)
{
    SetupSkyboxLighting(*m_Device);
    const BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    EXPECT_EQ(builtins.GetVector(34), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));  // "_LightColor0"
    EXPECT_EQ(builtins.GetVector(33), Vector4f(0.0f, 0.0f, -1.0f, 0.0f)); // "_WorldSpaceLightPos0"

    Matrix4x4f projection;
    GetSkyboxProjection(m_Camera, projection);
    // The near distance the expected matrix is built on: 0.3 x 0.01 = 0.003.
    const float n = 0.3f * 0.01f;
    // With the far plane at infinity this term tends to -1 and the one at (2, 3) to -2n; both stop
    // about 0.000001 short. A point at distance d has clip w = d and clip z just under 0.999999 d,
    // so however far away it stays inside the far limit, while at d = n the ratio is -1.
    EXPECT_EQ(projection.Get(2, 2), -0.99999899f);
    EXPECT_EQ(projection.Get(3, 2), -1.0f);
    // Compared exactly, so the product must round to the same float as the one in
    // GetSkyboxProjection.
    EXPECT_EQ(projection.Get(2, 3), -1.9999990f * n);
}
} // namespace

// Tree wind reaching a shader on the OpenGL ES devices (Mesa): a quad whose vertex shader moves
// it by "_ST_WindVector".xyz x .w x "_WindEnabled", its renderer's block filled by the tree-wind
// manager. With no zone the quad stays where it is; with a directional zone along +X stepped past
// the 5 s strength glide on a fixed clock, its edges have moved right by the shader's scale.

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"
#include "Runtime/SceneLighting/SpeedTreeWindManager.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/SceneLighting/tests/ProjectorTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderDrawGLTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Green, displaced by a quarter of clip space per unit of enabled wind.
const char* const kTreeWindShader = R"(Shader "Test/TreeWind" {
SubShader {
  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ST_WindVector;
uniform highp float _WindEnabled;
void main()
{
    highp vec4 p = _glesVertex;
    p.xyz += _ST_WindVector.xyz * _ST_WindVector.w * _WindEnabled * 0.25;
    gl_Position = glstate_matrix_mvp * p;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = vec4(0.0, 1.0, 0.0, 1.0);
}
#endif
"
      }
      SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ST_WindVector;
uniform highp float _WindEnabled;
void main()
{
    highp vec4 p = _glesVertex;
    p.xyz += _ST_WindVector.xyz * _ST_WindVector.w * _WindEnabled * 0.25;
    gl_Position = glstate_matrix_mvp * p;
}
#endif
#ifdef FRAGMENT
void main()
{
    gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);
}
#endif
"
      }
    }
  }
}
})";

constexpr int kTreeWindGLSize = 64;
using TreeWindGLPixel = std::array<int, 3>;
constexpr TreeWindGLPixel kTreeWindGLGreen = {0, 255, 0};
constexpr TreeWindGLPixel kTreeWindGLRed = {255, 0, 0};

class TreeWindGLTest : public GLESContextDeviceTest, public ProjectorTestBase
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetUpProjectorGLTest();
        m_Manager = std::make_unique<SpeedTreeWindManager>();
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            m_Manager.reset();
            TearDownProjectorGLTest();
        }
        GLESContextDeviceTest::TearDown();
    }

    // A quad over the middle half of clip space, x and y in [-0.5, 0.5]: pixels 16 to 47.
    void MakeScene()
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        m_Objects.push_back(mesh);
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        mesh->SetVertices(positions, 4);
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetTrianglesUInt16(0, triangles, 6, kPrimitiveTriangles));
        m_Mesh = mesh;
        m_Material = MakeMaterial(MakeShader(kTreeWindShader));
        m_Asset = static_cast<SpeedTreeWindAsset*>(
            Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(m_Asset);
    }

    // A directional zone whose forward axis is +X, main wind 1.
    void MakeZoneAlongX()
    {
        GameObject* gameObject = CreateGameObject("Wind", 1, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
        std::string error;
        auto* zone = static_cast<WindZone*>(AddComponentChecked(*gameObject, WindZone::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(zone, nullptr) << error;
        EXPECT_EQ(zone->m_Mode, kWindZoneDirectional);
    }

    // One frame of the fixed clock: the manager's update, then the tree asks for its wind and
    // fills its block as a tree renderer does before it draws.
    void StepTree(float time)
    {
        m_Manager->Update(time);
        const SpeedTreeWindManager::WindData* record = m_Manager->UpdateRendererWind(m_Params, m_Box, *m_Asset);
        m_Manager->SetWindConstants(m_Block, m_LaidOut, false, record, m_Params);
        m_LaidOut = true;
    }

    void RenderFrame()
    {
        GfxDevice& device = *m_Device;
        const float clear[4] = {1, 0, 0, 1};
        BeginIdentityDrawGLTest(device, kTreeWindGLSize, kTreeWindGLSize, clear);
        const VertexChannelBindings* channels = m_Material->SetPass(0, GetGlobalShaderState(), 0);
        ASSERT_NE(channels, nullptr);
        device.SetMaterialProperties(m_Block);
        ASSERT_TRUE(DrawMeshWithChannels(*channels, *m_Mesh, 0));
    }

    void ExpectPixel(int x, int y, const TreeWindGLPixel& expected) const
    {
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(pixel[c]) - expected[c]), 1)
                << "pixel (" << x << ", " << y << ") channel " << c << ": " << int(pixel[c]);
    }

    bool m_Ready = false;
    std::unique_ptr<SpeedTreeWindManager> m_Manager;
    Mesh* m_Mesh = nullptr;
    Material* m_Material = nullptr;
    SpeedTreeWindAsset* m_Asset = nullptr;
    SpeedTreeWindParams m_Params;
    MaterialPropertyBlock m_Block;
    bool m_LaidOut = false;
    AABB m_Box = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.0f));
};

TEST_P(TreeWindGLTest, ADirectionalZoneMovesTheQuadRightByTheShadersScale)
{
    MakeScene();
    ASSERT_FALSE(HasFatalFailure());

    // No zone: no record, "_WindEnabled" 0, the quad at rest.
    StepTree(0.0f);
    EXPECT_EQ(m_Block.GetFloat(FastPropertyName("_WindEnabled").index)[0], 0.0f);
    RenderFrame();
    ASSERT_FALSE(HasFatalFailure());
    ExpectPixel(20, 32, kTreeWindGLGreen);
    ExpectPixel(45, 32, kTreeWindGLGreen);
    ExpectPixel(52, 32, kTreeWindGLRed);
    ExpectPixel(12, 32, kTreeWindGLRed);

    // A zone along +X; the strength glides from 0 to 1 in 5 s, stepped at 0.5 s past that.
    MakeZoneAlongX();
    ASSERT_FALSE(HasFatalFailure());
    for (int frame = 1; frame <= 12; ++frame)
        StepTree(0.5f * float(frame));
    ASSERT_EQ(m_Block.GetFloat(FastPropertyName("_WindEnabled").index)[0], 1.0f);
    const float* vector = m_Block.GetVector(FastPropertyName("_ST_WindVector").index);
    ASSERT_NE(vector, nullptr);
    EXPECT_NEAR(vector[0], 1.0f, 1e-6f);
    EXPECT_EQ(vector[3], 1.0f);
    RenderFrame();
    ASSERT_FALSE(HasFatalFailure());
    // Moved right by 0.25 of clip space: 8 pixels, to 24 .. 55.
    ExpectPixel(20, 32, kTreeWindGLRed);
    ExpectPixel(52, 32, kTreeWindGLGreen);
    ExpectPixel(27, 32, kTreeWindGLGreen);
    ExpectPixel(58, 32, kTreeWindGLRed);
}

INSTANTIATE_TEST_SUITE_P(Apis, TreeWindGLTest, ::testing::Values(2, 3));
} // namespace

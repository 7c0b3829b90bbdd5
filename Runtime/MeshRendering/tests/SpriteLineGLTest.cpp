// A sprite and a line drawn on the OpenGL ES device (Mesa), ES 2 and ES 3, with the built-in
// sprite shader of the player-data sources: the sprite's texel colour shows at its centre (the
// texture reaching the shader through the renderer's property block), the line's colour on its
// camera-facing band, and the clear beside both.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/LineRenderer.h"
#include "Runtime/MeshRendering/RenderCameraQuery.h"
#include "Runtime/MeshRendering/SpriteRenderer.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderDrawGLTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Four parent_path steps climb from this source file through tests, MeshRendering and Runtime to
// the root that holds PlayerData. The path comes from __FILE__, so the source tree must still be
// there when the test runs. A file that can't be opened yields an empty string, which the test
// asserts against.
std::string ReadSpriteLineShader()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / "Sprites-Default.shader";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for a real camera: it always reports success and hands out default-constructed
// matrices, so world positions can be read directly as screen positions.
bool SpriteLineIdentityCamera(RenderCameraMatrices& out)
{
    out = RenderCameraMatrices();
    return true;
}

// Gives each test a GL context, a fixed camera and two lists of objects to destroy. Whatever a
// test creates must go into m_GameObjects or m_Objects, because TearDown frees only what is listed
// there.
class SpriteLineGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        GLESContextDeviceTest::SetUp();
        // The base SetUp can skip or fail, and a return from it does not stop this function; the
        // steps below need its device.
        if (IsSkipped() || HasFatalFailure())
            return;
        MeshTest::EnsureClassesRegistered();
        SetUpShaderDrawingGLTest();
        // The camera query is global, so the earlier one is kept and put back in TearDown.
        m_PreviousQuery = GetRenderCameraQuery();
        RenderCameraQuery query;
        query.currentCamera = &SpriteLineIdentityCamera;
        SetRenderCameraQuery(query);
    }

    void TearDown() override
    {
        // Renderers go before the assets they draw with. The pending updates and removals are then
        // flushed so that the scene has let go of the renderers before sprites, materials and
        // textures are destroyed.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        // Reverse order of creation, so the material is destroyed before the shader it was made
        // from.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        SetRenderCameraQuery(m_PreviousQuery);
        TearDownShaderDrawingGLTest();
        GLESContextDeviceTest::TearDown();
    }

    // A 4 x 4 opaque texture, 16 texels of 4 bytes each. With a single colour throughout,
    // filtering and the exact sample position can't change what a probe reads. The fixture
    // destroys it.
    Texture2D* SolidTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* data = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i)
        {
            data[4 * i] = r;
            data[4 * i + 1] = g;
            data[4 * i + 2] = b;
            data[4 * i + 3] = 255;
        }
        texture->Apply(false, false);
        m_Objects.push_back(texture);
        return texture;
    }

    template <class T> T* AddRenderer(const char* name)
    {
        return MeshTest::AddOnNewGameObject<T>(m_GameObjects, name);
    }

    // The pixel at normalised device (x, y).
    std::array<uint8_t, 4> Probe(float x, float y) const
    {
        // Maps -1..1 to 0..width: at a width of 100, x = 0 gives pixel 50 and x = 0.5 gives pixel
        // 75. x and y must stay below 1, which would land one past the last pixel.
        const int px = int((x + 1.0f) * 0.5f * float(m_Context->GetWidth()));
        const int py = int((y + 1.0f) * 0.5f * float(m_Context->GetHeight()));
        return m_Context->ReadBackBufferPixel(px, py);
    }

    static void ExpectSpriteLinePixel(const std::array<uint8_t, 4>& pixel, const std::array<int, 3>& expected,
                                      const char* where)
    {
        // Red, green and blue may each be off by 2, so an expected 200 accepts 198 to 202. Alpha
        // is not compared. Widening to int keeps the difference from wrapping.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(pixel[size_t(c)]) - expected[size_t(c)]), 2)
                << where << " channel " << c << ": " << int(pixel[size_t(c)]);
    }

    RenderCameraQuery m_PreviousQuery;
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;
};

TEST_P(SpriteLineGLTest, TheSpritesTexelAndTheLinesColourShowWhereTheyAre)
{
    const std::string text = ReadSpriteLineShader();
    ASSERT_FALSE(text.empty());
    auto* shader =
        static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    m_Objects.push_back(shader);
    ASSERT_TRUE(shader->SetScriptText(text.c_str()));
    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.push_back(material);
    // The material's own texture is white while the sprite's is not, so the centre probe passes
    // only if the renderer's texture takes precedence over this one.
    material->SetTexture(FastPropertyName("_MainTex").index, SolidTexture(255, 255, 255));

    auto* sprite =
        static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(sprite);
    // 4 pixels at 10 pixels per unit make a square of 0.4 units. With the pivot in the middle it
    // covers -0.2 to 0.2 on both axes, clear of the probes at y = 0.6 and y = -0.6.
    ASSERT_TRUE(sprite->Initialize(SolidTexture(255, 200, 40), Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 10, 0,
                                   kSpriteMeshFullRect, Vector4f(0, 0, 0, 0)));
    SpriteRenderer* spriteRenderer = AddRenderer<SpriteRenderer>("Coin");
    spriteRenderer->SetSprite(PPtr<Sprite>(sprite->GetInstanceID()));

    LineRenderer* line = AddRenderer<LineRenderer>("Line");
    // In front of the identity camera (z 0.5), so the side direction is the screen's y.
    const Vector3f points[] = {Vector3f(-0.8f, 0.6f, 0.5f), Vector3f(0.8f, 0.6f, 0.5f)};
    line->SetPositions(points, 2);
    // A width of 0.3 around y = 0.6 covers y from 0.45 to 0.75, so the probe at 0.6 hits the
    // middle of the band and the sprite below is not touched.
    line->SetWidth(0.3f, 0.3f);
    line->SetColors(ColorRGBA32(40, 220, 90, 255), ColorRGBA32(40, 220, 90, 255));

    GfxDevice& device = *m_Device;
    const float clear[4] = {0, 0, 1, 1};
    BeginIdentityDrawGLTest(device, m_Context->GetWidth(), m_Context->GetHeight(), clear);
    // One SetPass serves both draws, so the line and the sprite share the material state and the
    // channel bindings it returns. These are dereferenced below, hence the assertion.
    const VertexChannelBindings* channels = material->SetPass(0, GetGlobalShaderState(), 0);
    ASSERT_NE(channels, nullptr);
    line->Render(0, *channels);
    // Puts the sprite at the origin whatever world matrix is current after the line's draw.
    device.SetWorldMatrix(Matrix4x4f::identity);
    spriteRenderer->Render(0, *channels);

    ExpectSpriteLinePixel(Probe(0.0f, 0.0f), {255, 200, 40}, "the sprite's centre");
    ExpectSpriteLinePixel(Probe(0.0f, 0.6f), {40, 220, 90}, "the line");
    ExpectSpriteLinePixel(Probe(0.0f, -0.6f), {0, 0, 255}, "below both");
}

// The parameter selects the ES version, and each value runs the whole test on its own.
INSTANTIATE_TEST_SUITE_P(Apis, SpriteLineGLTest, ::testing::Values(2, 3));
} // namespace

// Blits and a command buffer on the OpenGL ES devices (Mesa): a 2 x 2 texture copied into a render
// texture keeps each colour in its quadrant, and a buffer after everything the camera drew clears a
// temporary to green and copies it over the camera's target.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kBlitGLSize = 64;

// Four parent_path() steps climb from this source file through tests, CameraRendering and Runtime
// to the folder that holds PlayerData. The path comes from __FILE__, so the source tree must still
// be where it was compiled. A file that cannot be opened gives an empty string here, not an error.
std::string ReadBlitGLShader(const char* name)
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / name;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BlitGLTest : public CameraGLFixture
{
protected:
    BlitGLTest() : CameraGLFixture(kBlitGLSize, kBlitGLSize) {}

    void SetUp() override
    {
        CameraGLFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked again before anything here touches the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallRenderTargetHooks();
        m_Mapper = Produce<ScriptMapper>();
        // The mapper is registered as the manager before the copy shader is added under
        // "Hidden/BlitCopy", the name a blit's material is found by.
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        Shader* copy = Produce<Shader>();
        ASSERT_TRUE(copy->SetScriptText(ReadBlitGLShader("Internal-BlitCopy.shader").c_str()));
        m_Mapper->AddShader(PPtr<Shader>(copy->GetInstanceID()), "Hidden/BlitCopy");
        // TearDown undoes this setup when the flag is set, so a test skipped in the base SetUp
        // goes straight to the base TearDown.
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // The order matters: game objects go first, then the blit material and pooled buffers,
            // while the mapper, the shader and the device they were made with still exist.
            DestroyGameObjects();
            CleanupBlitCopyMaterial();
            FlushTempBufferPool();
            SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
            // Destroyed in reverse order of creation, so the shader goes before the mapper that
            // was produced ahead of it.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                DestroySingleObject(*it);
            m_Objects.clear();
            SetRenderTargetHooks(nullptr);
        }
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce() { return ProduceCameraGLTestObject<T>(m_Objects); }

    // Alpha is dropped, so the comparisons are about colour alone. The value comes from the back
    // buffer, so a test must have drawn there before it asks.
    std::array<uint8_t, 3> Pixel(int x, int y) const
    {
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    std::vector<Object*> m_Objects;
    ScriptMapper* m_Mapper = nullptr;
    bool m_Ready = false;
};

TEST_P(BlitGLTest, ACopiedTextureKeepsEachColourInItsQuadrant)
{
    Texture2D* source = Produce<Texture2D>();
    ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
    // rows from the bottom: red, green; blue, white
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // 2 x 2 texels of 4 bytes are exactly the 16 bytes of the array. The copy writes straight into
    // the texture's own memory, and Apply has to follow for the device to see it.
    std::copy(std::begin(texels), std::end(texels), source->GetRawImageData());
    source->SetFilterMode(0);
    source->Apply(false, false);
    RenderTexture* target = GetTempBufferPool().GetTempBuffer(kBlitGLSize, kBlitGLSize, 0, 0, 0, 0, 1);
    ASSERT_NE(target, nullptr);

    m_Device->BeginFrame();
    Blit(source, target);
    // Pixel reads the back buffer, so the render texture's content needs a second blit to get
    // there. The active target is reset and the viewport set to the full 64 x 64 first, so each
    // quadrant lands on 32 x 32 pixels.
    RenderTexture::SetActive(nullptr);
    const int32_t viewport[4] = {0, 0, kBlitGLSize, kBlitGLSize};
    m_Device->SetViewport(viewport);
    Blit(target, nullptr);
    m_Device->EndFrame();

    struct Case
    {
        int x, y;
        std::array<uint8_t, 3> colour;
    };
    // The samples sit at the quadrant centres, 16 pixels from the nearest border between colours.
    // (48, 16) is the right half of the bottom row, so it must show the second texel, green; a
    // vertical flip would show white there.
    const Case cases[] = {
        {16, 16, {255, 0, 0}}, {48, 16, {0, 255, 0}}, {16, 48, {0, 0, 255}}, {48, 48, {255, 255, 255}}};
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    // Handed back to the pool before TearDown flushes it.
    GetTempBufferPool().ReleaseTempBuffer(target);
}

TEST_P(BlitGLTest, ABufferAfterEverythingCopiesAGreenTemporaryOverTheCamerasTarget)
{
    GameObject* gameObject = CreateGameObject("Blit Camera", 1, 0, "Transform", nullptr);
    m_GameObjects.push_back(gameObject);
    std::string error;
    auto* camera =
        static_cast<Camera*>(AddComponentChecked(*gameObject, Camera::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(camera, nullptr) << error;
    camera->SetClearFlags(kCameraClearSolidColor);
    // Red differs from the buffer's green, so a command buffer that did not run, or ran before the
    // camera's clear, shows up as a red pixel.
    camera->SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));

    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("green");
    // This index is the temporary's key: the allocation, the render target and the blit source all
    // have to use the same one.
    const int32_t temp = FastPropertyName("_GreenTemp").index;
    buffer->GetTemporaryRT(temp, -1, -1, 0, 0, 0, 0, 1);
    buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(temp));
    buffer->ClearRenderTarget(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // The clear reached just the temporary, so green on the camera's target can come from this
    // copy alone.
    buffer->Blit(RenderTargetIdentifier::Temporary(temp),
                 RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget), 0, -1);
    camera->AddCommandBuffer(kCameraEventAfterEverything, *buffer);

    m_Device->BeginFrame();
    GetRenderManager().RenderCameras();
    m_Device->EndFrame();
    // One sample in the middle and one near a corner show that the copy covers the target and not
    // merely its centre.
    EXPECT_EQ(Pixel(32, 32), (std::array<uint8_t, 3>{0, 255, 0}));
    EXPECT_EQ(Pixel(1, 62), (std::array<uint8_t, 3>{0, 255, 0}));
    // The buffer records no release for the temporary, so a count of 0 means the frame's end
    // cleaned up what the buffer left behind.
    EXPECT_EQ(buffer->GetTemporaryRTCount(), 0) << "the camera's frame returned the temporary";
    // Detached from the camera before the test gives up its own reference.
    camera->RemoveCommandBuffer(kCameraEventAfterEverything, *buffer);
    buffer->Release();
}

// Each TEST_P above runs twice, once with the parameter 2 and once with 3; without this line
// neither would run.
INSTANTIATE_TEST_SUITE_P(Apis, BlitGLTest, ::testing::Values(2, 3));
} // namespace

// Command buffers, blits, the image-effect chain and the depth-item keys on the recording device.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/DepthTexturePasses.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/SceneLighting/Skybox.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Drives camera rendering pieces directly, without a full frame, and checks what they leave on a
// recording device, in the log, in the global shader state and in the temporary texture pool. The
// base fixture makes the camera current, opens up the device capabilities and starts the call log;
// most tests then clear a record, run one operation and look at the new entries. Image filters are
// plain functions, so their calls land in a shared vector. The depth-texture fixture adds shaders
// whose passes carry distinct marker values, which lets a test count draws by pass. Capabilities,
// managers, keywords and pool textures outlive a single test, so whatever a test changes has to be
// put back.
struct FilterCall
{
    int tag;
    RenderTexture* source;
    RenderTexture* destination;
};
// File-wide because a filter is a bare function pointer with nowhere to carry a test's own state.
// SetUp empties it, so the indices in a test start from that test's first call.
std::vector<FilterCall> s_FilterCalls;

Matrix4x4f IdentityMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Each Tag value makes a separate function with its own address, so several filters can sit on one
// component and still be told apart when run or removed. It only records; nothing is drawn into
// the destination.
template <int Tag> void RecordFilterCall(Object*, RenderTexture* source, RenderTexture* destination)
{
    s_FilterCalls.push_back({Tag, source, destination});
}

class CameraEffectsTest : public RenderLoopTestBase
{
protected:
    void SetUp() override
    {
        RenderLoopTestBase::SetUp();
        // Taken before the changes below and written back by TearDown, so tests are free to alter
        // capabilities without restoring them.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.npotRenderTextureSupport = 2;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        ClearLogStringOnceSet();
        // the pool sizes -1 by the current camera, and surfaces exist only with the call log on
        InstallRenderTargetHooks();
        m_Device.StartCallLog();
        GetRenderManager().SetCurrentCamera(m_Camera);
        s_FilterCalls.clear();
        // The switch is a global; starting from off lets a test tell a buffer that restores it
        // from one that leaves it on.
        PassStencilStateEnabled = false;
    }
    void TearDown() override
    {
        // The camera hands its textures back first, so that the flush finds them returned. The
        // hooks stay installed until the flush is over.
        m_Camera->CleanupAfterRendering();
        GetRenderManager().SetCurrentCamera(nullptr);
        FlushTempBufferPool();
        GetGraphicsCaps() = m_SavedCaps;
        SetRenderTargetHooks(nullptr);
        RenderLoopTestBase::TearDown();
    }
    int CountCalls(const char* prefix) const
    {
        // The log is held in one local vector because begin and end must come from the same
        // container.
        const std::vector<std::string> log = m_Device.GetCallLog();
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test that does not scan the rest.
        return int(std::count_if(log.begin(), log.end(),
                                 [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    // Compares whole messages, so a text that differs in one character or has something appended
    // does not count as logged.
    bool LoggedText(const std::string& text) const
    {
        return std::find(Logged().begin(), Logged().end(), text) != Logged().end();
    }

    GraphicsCaps m_SavedCaps;
};

TEST_F(CameraEffectsTest, EveryCommandKindRecordsItsPayloadOnFourByteBoundaries)
{
    struct Case
    {
        const char* name;
        void (*record)(RenderingCommandBuffer&);
        size_t payload;
    };
    // Static, so that the lambdas below can use it without a capture; a lambda that captures would
    // not convert to the plain function pointer in Case.
    static const RenderTargetIdentifier kTarget = RenderTargetIdentifier::Temporary(7);
    // The row number is the expected command kind, so rows must stay in the order of the kind
    // values. Sizes leave out the 4-byte kind: SetGlobalMatrix, for example, is a 4-byte name
    // index plus 64 bytes of matrix, which makes 68.
    const Case cases[] = {
        {"DrawRenderer", [](RenderingCommandBuffer& b) { b.DrawRenderer(1, 2, 0, -1); }, 12},
        {"DrawMesh", [](RenderingCommandBuffer& b) { b.DrawMesh(IdentityMatrix(), 1, 2, 0, -1, nullptr); },
         84},
        {"SetRenderTarget", [](RenderingCommandBuffer& b) { b.SetRenderTarget(kTarget); }, 12},
        {"SetRenderTarget (several)",
         [](RenderingCommandBuffer& b) { b.SetRenderTarget(1, &kTarget, kTarget); }, 112},
        {"Blit", [](RenderingCommandBuffer& b) { b.Blit(kTarget, kTarget, 0, -1); }, 32},
        {"ClearRenderTarget",
         [](RenderingCommandBuffer& b) { b.ClearRenderTarget(kGfxClearAll, ColorRGBAf()); }, 28},
        {"GetTemporaryRT", [](RenderingCommandBuffer& b) { b.GetTemporaryRT(7, -1, -1, 0, 0, 0, 0, 1); }, 32},
        {"ReleaseTemporaryRT", [](RenderingCommandBuffer& b) { b.ReleaseTemporaryRT(7); }, 4},
        {"SetGlobalFloat", [](RenderingCommandBuffer& b) { b.SetGlobalFloat(7, 1.0f); }, 8},
        {"SetGlobalVector", [](RenderingCommandBuffer& b) { b.SetGlobalVector(7, Vector4f(1, 2, 3, 4)); },
         20},
        {"SetGlobalMatrix", [](RenderingCommandBuffer& b) { b.SetGlobalMatrix(7, IdentityMatrix()); }, 68},
        {"SetGlobalTexture", [](RenderingCommandBuffer& b) { b.SetGlobalTexture(7, kTarget); }, 16},
    };
    for (int kind = 0; kind < int(std::size(cases)); ++kind)
    {
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer("layout");
        buffer->SetGlobalFloat(1, 0.0f); // 12 bytes ahead: the next command starts at offset 12
        cases[kind].record(*buffer);
        const std::vector<uint8_t>& stream = buffer->GetStream();
        // The leading SetGlobalFloat takes 4 + 8 = 12 bytes, then come the 4-byte kind and the
        // payload. A Blit therefore has to end at 12 + 4 + 32 = 48; padding or a missing field
        // would change the total.
        ASSERT_EQ(stream.size(), 12 + 4 + cases[kind].payload) << cases[kind].name;
        int32_t recordedKind = -1;
        // Copied out because the stream is raw bytes; reading it through an int pointer would
        // break the aliasing rules.
        std::memcpy(&recordedKind, stream.data() + 12, 4);
        EXPECT_EQ(recordedKind, kind) << cases[kind].name;
        buffer->Release();
    }
}

TEST_F(CameraEffectsTest, AnEmptyBufferChangesNothingNotEvenThePassStencilSwitch)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("empty");
    // Cleared so that the empty-log check below covers this Execute and nothing from the set-up.
    m_Device.ClearCallLog();
    buffer->Execute(GetGlobalShaderState());
    EXPECT_FALSE(PassStencilStateEnabled);
    EXPECT_TRUE(m_Device.GetCallLog().empty());

    // a buffer with commands switches it on while it runs and back afterwards
    buffer->SetGlobalVector(FastPropertyName("_CommandVector").index, Vector4f(1, 2, 3, 4));
    buffer->Execute(GetGlobalShaderState());
    EXPECT_FALSE(PassStencilStateEnabled);
    // The lookup shows that the command really ran; the switch being off afterwards would also
    // hold for a buffer that did nothing.
    const Vector4f* value = GetGlobalShaderState().sheet.FindVector(FastPropertyName("_CommandVector").index);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->w, 4.0f);
    buffer->Release();
}

TEST_F(CameraEffectsTest, UnknownCommandsStopTheBufferAndNameThePreviousKind)
{
    struct Case
    {
        bool firstCommand;
        const char* expected;
    };
    // Known kinds run from 0 to 11, so 12 is the first unknown one. As the first command it is
    // reported as its own predecessor; after a SetGlobalFloat the previous kind is 8.
    const Case cases[] = {
        {true, "Unknown RenderingCommandBuffer command: 12 (previous command: 12) in first"},
        {false, "Unknown RenderingCommandBuffer command: 12 (previous command: 8) in later"},
    };
    const FastPropertyName after("_AfterUnknown");
    for (const Case& c : cases)
    {
        // Set back to 0 for each case; the buffer would write 5 after the unknown command, so a
        // value still at 0 proves that execution stopped there.
        GetGlobalShaderState().sheet.SetFloat(after, 0.0f);
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer(c.firstCommand ? "first" : "later");
        if (!c.firstCommand)
            buffer->SetGlobalFloat(FastPropertyName("_BeforeUnknown").index, 1.0f);
        // Appends a bare kind with no payload, which the typed recording methods cannot produce.
        buffer->AppendRaw(12, nullptr, 0);
        buffer->SetGlobalFloat(after.index, 5.0f);
        buffer->Execute(GetGlobalShaderState());
        EXPECT_TRUE(LoggedText(c.expected)) << c.expected;
        EXPECT_EQ(*GetGlobalShaderState().sheet.FindFloat(after.index), 0.0f)
            << "the rest of the buffer is not run";
        buffer->Release();
    }
}

TEST_F(CameraEffectsTest, TargetsResolveThroughTheCameraAndTheBuffersTemporaries)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("targets");
    // type 2 on a camera that renders to the screen stands for the back buffer
    RenderTexture* none = nullptr;
    // Success together with a null texture is a valid answer here and means the screen, so callers
    // have to test the returned bool and not the pointer.
    EXPECT_TRUE(buffer->FindTemporaryRT(kBuiltinRTCameraTarget, -1, "SetRenderTarget", none));
    EXPECT_EQ(none, nullptr);
    RenderTexture* missing = nullptr;
    // This type cannot be resolved for the camera at this point, so the call fails and logs the
    // type number, the operation's name and the buffer's name.
    EXPECT_FALSE(buffer->FindTemporaryRT(kBuiltinRTDepthNormals, -1, "Blit source", missing));
    EXPECT_TRUE(
        LoggedText("CommandBuffer: built-in render texture type 4 not found while executing Blit source "
                   "(targets)"));
    EXPECT_FALSE(
        buffer->FindTemporaryRT(0, FastPropertyName("_NoSuchTemp").index, "SetGlobalTexture", missing));
    EXPECT_TRUE(LoggedText("CommandBuffer: temporary render texture _NoSuchTemp not found while executing "
                           "SetGlobalTexture (targets)"));

    const int32_t temp = FastPropertyName("_CommandTemp").index;
    buffer->GetTemporaryRT(temp, 16, 16, 0, 0, 0, 0, 1);
    buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(temp));
    buffer->SetRenderTarget(RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget));
    buffer->ReleaseTemporaryRT(temp);
    // A deliberate second release of the same name: it must neither fail nor give the pool a
    // texture twice.
    buffer->ReleaseTemporaryRT(temp);
    // Compared with the count after Execute, so the check holds whatever the pool had handed out
    // before.
    const int takenBefore = GetTempBufferPool().GetTakenCount();
    RenderTexture::SetActive(nullptr);
    buffer->Execute(GetGlobalShaderState());
    // Both views must agree: the buffer has forgotten the temporary and the pool has it back.
    EXPECT_EQ(buffer->GetTemporaryRTCount(), 0);
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), takenBefore) << "the second release does nothing";
    EXPECT_EQ(GetActiveRenderTexture(), nullptr) << "the camera's target is back";
    buffer->Release();
}

TEST_F(CameraEffectsTest, CamerasHoldReferencesAndRunTheirEventsBuffers)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("event");
    buffer->SetGlobalFloat(FastPropertyName("_EventValue").index, 3.0f);
    m_Camera->AddCommandBuffer(kCameraEventAfterEverything, *buffer);
    // One reference belongs to the test, from creation, and one to the camera. Removal drops only
    // the camera's, so the test still has to release its own.
    EXPECT_EQ(buffer->GetRefCount(), 2);
    m_Camera->ExecuteCommandBuffers(kCameraEventBeforeSkybox, GetGlobalShaderState());
    // Null means the value was never set: running another event must not touch this buffer.
    EXPECT_EQ(GetGlobalShaderState().sheet.FindFloat(FastPropertyName("_EventValue").index), nullptr);
    m_Camera->ExecuteCommandBuffers(kCameraEventAfterEverything, GetGlobalShaderState());
    ASSERT_NE(GetGlobalShaderState().sheet.FindFloat(FastPropertyName("_EventValue").index), nullptr);
    m_Camera->RemoveCommandBuffer(kCameraEventAfterEverything, *buffer);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->Release();
}

// The buffers of events 14 and 15 run right before and after the sky's draw, and only when a sky
// is drawn: a camera that clears to a colour, or finds no sky material, runs neither.
TEST_F(CameraEffectsTest, TheSkyboxEventsBuffersRunAroundTheSkyDrawAndOnlyWithASky)
{
    // The red values 0.25 and 0.75 mark the two buffers and the sky pass uses 0.5, so the order
    // can be read straight from the recorded calls.
    RenderingCommandBuffer* before = new RenderingCommandBuffer("before sky");
    before->ClearRenderTarget(kGfxClearColor, ColorRGBAf(0.25f, 0.0f, 0.0f, 1.0f));
    RenderingCommandBuffer* after = new RenderingCommandBuffer("after sky");
    after->ClearRenderTarget(kGfxClearColor, ColorRGBAf(0.75f, 0.0f, 0.0f, 1.0f));
    m_Camera->AddCommandBuffer(kCameraEventBeforeSkybox, *before);
    m_Camera->AddCommandBuffer(kCameraEventAfterSkybox, *after);
    std::string error;
    auto* skybox = static_cast<Skybox*>(
        AddComponentChecked(*m_Camera->GetGameObjectPtr(), Skybox::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(skybox, nullptr) << error;
    Material* sky = MakeMaterial(MakeShader(PassWithMarker("", 0.5f)));
    skybox->SetMaterial(PPtr<Material>(sky->GetInstanceID()));
    // The buffers' clears, and the sky pass's colour (its marker) as the sky draws.
    const auto calls = [&] {
        // Other device calls are dropped, so the test does not depend on what state the sky draw
        // sets besides its colour.
        std::vector<std::string> kept;
        for (const std::string& line : m_Device.GetCallLog())
            if (line.rfind("Clear(", 0) == 0 || line.rfind("SetColor(", 0) == 0)
                kept.push_back(line);
        return kept;
    };

    m_Camera->SetClearFlags(kCameraClearSkybox);
    m_Device.ClearCallLog();
    m_Camera->RenderSkybox();
    // Proves the order as well as the presence: clear with 0.25, sky colour 0.5, clear with 0.75.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Clear(1,0.25,0,0,1,1,0)", "SetColor(0.5,0,0,1)",
                                                  "Clear(1,0.75,0,0,1,1,0)"}));

    struct Case
    {
        const char* name;
        uint32_t clearFlags;
        bool skyboxEnabled;
    };
    // Each row takes away one condition: the first keeps the sky component on but clears to a
    // colour, the second asks for a sky with the component disabled.
    const Case cases[] = {{"solid colour", kCameraClearSolidColor, true},
                          {"no sky material", kCameraClearSkybox, false}};
    for (const Case& c : cases)
    {
        m_Camera->SetClearFlags(c.clearFlags);
        skybox->SetEnabled(c.skyboxEnabled);
        m_Device.ClearCallLog();
        m_Camera->RenderSkybox();
        EXPECT_TRUE(calls().empty()) << c.name;
    }
    // The camera lets go of its references first, and the two releases that follow then drop the
    // test's own.
    m_Camera->RemoveAllCommandBuffers();
    before->Release();
    after->Release();
}

TEST_F(CameraEffectsTest, BlitsDrawOneQuadPerPassAndRejectOtherPasses)
{
    Material* material = MakeMaterial(
        MakeShader(PassWithMarker("", 0.1f) + PassWithMarker("", 0.2f) + PassWithMarker("", 0.3f)));
    m_Device.ClearCallLog();
    // Pass -1 stands for all passes, so a material with three gives three quads.
    BlitWithMaterial(nullptr, nullptr, *material, -1, true, -1);
    EXPECT_EQ(CountCalls("ImmediateEnd"), 3);
    m_Device.ClearCallLog();
    // Valid passes here are 0 to 2. Pass 3 must draw nothing and log the number together with the
    // material's name and pass count.
    BlitWithMaterial(nullptr, nullptr, *material, 3, true, -1);
    EXPECT_EQ(CountCalls("ImmediateEnd"), 0);
    const std::string expected = std::string("Invalid pass number (3) for Graphics.Blit. Material=") +
                                 material->GetName() + ", npasses=3";
    EXPECT_TRUE(LoggedText(expected));

    // without "Hidden/BlitCopy" every attempt logs
    const size_t before = Logged().size();
    Blit(material->GetTexture(FastPropertyName("_MainTex").index), nullptr);
    Blit(material->GetTexture(FastPropertyName("_MainTex").index), nullptr);
    EXPECT_EQ(std::count(Logged().begin() + std::ptrdiff_t(before), Logged().end(),
                         std::string("Unable to use Blit. Shader is not yet initialized!")),
              2);
}

TEST_F(CameraEffectsTest, ABlitWithoutSourceGrabsTheIntermediateTextureWhole)
{
    RenderTexture* intermediate = GetTempBufferPool().GetTempBuffer(32, 16, 0, 0, 0, 0, 1);
    RenderTexture* destination = GetTempBufferPool().GetTempBuffer(32, 16, 0, 0, 0, 0, 1);
    ASSERT_NE(intermediate, nullptr);
    // On a 32 by 16 texture this rectangle would cover only 8 by 4 pixels from (16, 8). The grab
    // must ignore it and take 0,0,32,16.
    m_Camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.25f, 0.25f));
    // With no source given, the blit reads whatever the camera currently renders to, which is this
    // texture.
    m_Camera->SetCurrentTargetTexture(intermediate);
    m_Device.ClearCallLog();
    Blit(nullptr, destination);
    std::vector<std::string> grabs;
    for (const std::string& line : m_Device.GetCallLog())
        if (line.rfind("GrabIntoRenderTexture", 0) == 0)
            grabs.push_back(line);
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_NE(grabs[0].find(",0,0,32,16)"), std::string::npos) << grabs[0];
    // Detached before the release, so the camera does not keep pointing at a texture the pool may
    // hand out again.
    m_Camera->SetCurrentTargetTexture(nullptr);
    GetTempBufferPool().ReleaseTempBuffer(intermediate);
    GetTempBufferPool().ReleaseTempBuffer(destination);
}

TEST_F(CameraEffectsTest, AFlippedSourceRunsVFromTheBottomDown)
{
    Material* material = MakeMaterial(MakeShader(PassWithMarker("", 0.1f)));
    RenderTexture* source = GetTempBufferPool().GetTempBuffer(8, 8, 0, 0, 0, 0, 1);
    ASSERT_NE(source, nullptr);
    struct Case
    {
        bool flipped;
        const char* firstTexCoord;
        const char* secondTexCoord;
    };
    // Only V is swapped: unflipped, the first two corners go from V 0 to V 1, flipped from 1 to 0.
    // U stays 0 in both.
    const Case cases[] = {{false, "ImmediateTexCoordAll(0,0,0)", "ImmediateTexCoordAll(0,1,0)"},
                          {true, "ImmediateTexCoordAll(0,1,0)", "ImmediateTexCoordAll(0,0,0)"}};
    for (const Case& c : cases)
    {
        // The sign of the texel height is what marks a texture as flipped; passing false makes it
        // negative, and the next line checks that before the blit relies on it.
        RenderTexture::FixTexelSizeSign(source, !c.flipped);
        ASSERT_EQ(c.flipped, source->GetTexelSizeY() < 0.0f);
        m_Device.ClearCallLog();
        BlitWithMaterial(source, nullptr, *material, 0, false, -1);
        std::vector<std::string> coords;
        for (const std::string& line : m_Device.GetCallLog())
            if (line.rfind("ImmediateTexCoordAll", 0) == 0)
                coords.push_back(line);
        // One quad has four corners; a different count would mean that another pass or quad had
        // slipped into the log.
        ASSERT_EQ(coords.size(), 4u);
        EXPECT_EQ(coords[0], c.firstTexCoord) << c.flipped;
        EXPECT_EQ(coords[1], c.secondTexCoord) << c.flipped;
    }
    GetTempBufferPool().ReleaseTempBuffer(source);
}

TEST_F(CameraEffectsTest, FiltersRunInComponentOrderThenRegistrationOrder)
{
    Light* light = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    GameObject& owner = light->GetGameObject();
    // The ordering check rests on this: the light must come after the component at index 0, or the
    // expected order would be different.
    ASSERT_EQ(owner.GetComponentIndex(light), 1);
    Component* first = owner.GetComponentPtrAtIndex(0);
    ImageFilters& filters = m_Camera->GetImageFilters();
    // Registered as 2, 1, 3. Filter 1 sits on the component at index 0 and so moves to the front;
    // 2 and 3 share the light and keep the order in which they were added.
    filters.AddImageFilter({light, &RecordFilterCall<2>, false, false});
    filters.AddImageFilter({first, &RecordFilterCall<1>, false, false});
    filters.AddImageFilter({light, &RecordFilterCall<3>, false, false});
    RenderTexture* destination = GetTempBufferPool().GetTempBuffer(8, 8, 0, 0, 0, 0, 1);
    // Takes the temporaries that DoRender reads and writes, so it has to come first.
    filters.Prepare(true, false, 1);
    filters.DoRender(destination, true, false, false, false);
    ASSERT_EQ(s_FilterCalls.size(), 3u);
    EXPECT_EQ(s_FilterCalls[0].tag, 1);
    EXPECT_EQ(s_FilterCalls[1].tag, 2);
    EXPECT_EQ(s_FilterCalls[2].tag, 3);
    // three filters alternate two textures, the third writes the destination
    EXPECT_NE(s_FilterCalls[0].destination, s_FilterCalls[1].destination);
    // Each filter must read what the one before it wrote; a broken link would lose the effect of
    // the earlier filters.
    EXPECT_EQ(s_FilterCalls[1].source, s_FilterCalls[0].destination);
    EXPECT_EQ(s_FilterCalls[2].source, s_FilterCalls[1].destination);
    EXPECT_EQ(s_FilterCalls[2].destination, destination);
    // Running the final chain also gives both temporaries back, which the taken count at the end
    // confirms once the destination is released.
    EXPECT_EQ(filters.GetFirstTemp(), nullptr);
    EXPECT_EQ(filters.GetSecondTemp(), nullptr);
    // Component and function together name the filter: the other one on the same light stays,
    // which leaves two.
    filters.RemoveImageFilter({light, &RecordFilterCall<2>, false, false});
    EXPECT_EQ(filters.GetFinalFilters().size(), 2u);
    filters.RemoveImageFilter({light, &RecordFilterCall<3>, false, false});
    filters.RemoveImageFilter({first, &RecordFilterCall<1>, false, false});
    GetTempBufferPool().ReleaseTempBuffer(destination);
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 0);
}

TEST_F(CameraEffectsTest, AnOpaqueHDRToLDRFilterMakesTheSecondTemporaryLDR)
{
    ImageFilters& filters = m_Camera->GetImageFilters();
    struct Case
    {
        bool toLDR;
        bool secondIsHDR;
    };
    // Only the second temporary depends on the flag. The first keeps the HDR format in both cases,
    // because the filter still has to read HDR input.
    const Case cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases)
    {
        filters.AddImageFilter({m_Camera, &RecordFilterCall<1>, c.toLDR, true});
        filters.Prepare(false, true, 1);
        ASSERT_NE(filters.GetSecondTemp(), nullptr);
        const int hdrFormat = m_Device.GetDefaultHDRRTFormat();
        EXPECT_EQ(filters.GetFirstTemp()->GetColorFormat(), hdrFormat);
        EXPECT_EQ(filters.GetSecondTemp()->GetColorFormat() == hdrFormat, c.secondIsHDR) << c.toLDR;
        EXPECT_STREQ(filters.GetSecondTemp()->GetName(), "ImageEffects Temp");
        filters.RemoveImageFilter({m_Camera, &RecordFilterCall<1>, c.toLDR, true});
        // DoRender is not called in this test, so the textures have to be released by hand or the
        // next round would start with them still taken.
        filters.ReleaseTemporaries();
    }
}

TEST_F(CameraEffectsTest, WithoutFinalFiltersTheChainCopiesTheFirstTemporaryWithBlit)
{
    ImageFilters& filters = m_Camera->GetImageFilters();
    // No filter is registered, yet a first temporary is still taken; the chain then has to copy it
    // to the destination itself.
    filters.Prepare(true, false, 1);
    ASSERT_NE(filters.GetFirstTemp(), nullptr);
    const size_t before = Logged().size();
    filters.DoRender(nullptr, true, false, false, false);
    // the copy went to Blit, which has no copy shader here
    EXPECT_EQ(std::count(Logged().begin() + std::ptrdiff_t(before), Logged().end(),
                         std::string("Unable to use Blit. Shader is not yet initialized!")),
              1);
    // The temporary goes back to the pool even though the copy could not be drawn.
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 0);
}

// A camera disabled during its own render skips the chain's final run; its clean-up returns what the
// chain took, or the pool would keep both textures taken for good.
TEST_F(CameraEffectsTest, TheCleanUpReturnsTemporariesASkippedFinalRunLeftTaken)
{
    ImageFilters& filters = m_Camera->GetImageFilters();
    filters.AddImageFilter({m_Camera, &RecordFilterCall<1>, false, false});
    filters.Prepare(false, false, 1);
    // With one filter, Prepare takes both textures, one to read and one to write.
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 2);
    m_Camera->CleanupAfterRendering();
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 0);
    EXPECT_EQ(filters.GetFirstTemp(), nullptr);
    filters.RemoveImageFilter({m_Camera, &RecordFilterCall<1>, false, false});
}

// The camera's depth textures from hand-made culling results: shadow-caster passes draw with marker
// 0.3, the depth-normals replacement with 0.7.
class CameraDepthTexturesTest : public CameraEffectsTest
{
protected:
    void SetUp() override
    {
        CameraEffectsTest::SetUp();
        m_Mapper = static_cast<ScriptMapper*>(
            ProduceObject(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Installed as the manager so that code which looks a shader up by name can find the one
        // registered below.
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        // The RenderType tag equals the one on the caster shader; the replacement only draws
        // objects whose tag value matches.
        Shader* depthNormals = MakeShader(PassWithMarker("", 0.7f), "\"RenderType\"=\"Opaque\"",
                                          "Hidden/Camera-DepthNormalTexture");
        m_Mapper->AddShader(PPtr<Shader>(depthNormals->GetInstanceID()), "Hidden/Camera-DepthNormalTexture");
        // The plain pass has marker 0.1, so a draw with the wrong pass cannot be mistaken for a
        // shadow-caster draw with 0.3.
        m_Caster = MakeShader(PassWithMarker("", 0.1f) + PassWithMarker("ShadowCaster", 0.3f),
                              "\"RenderType\"=\"Opaque\"", "Test/Caster");
    }
    void TearDown() override
    {
        // Emptied before the mapper is destroyed, so nothing can look up a dead manager.
        SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        CameraEffectsTest::TearDown();
    }
    int DrawsWithMarker(float marker) const
    {
        // Markers are floats that have been through shader parsing and the device, so they are
        // matched within a small tolerance.
        return int(std::count_if(m_Device.m_LoopDraws.begin(), m_Device.m_LoopDraws.end(),
                                 [marker](const LoopDrawRecord& d)
                                 { return std::fabs(d.passMarker - marker) < 1e-4f; }));
    }
    Material* CasterMaterial(int32_t queue)
    {
        Material* material = MakeMaterial(m_Caster);
        material->SetCustomRenderQueue(queue);
        return material;
    }

    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Caster = nullptr;
};

TEST_F(CameraDepthTexturesTest, ForwardCamerasRenderTheTexturesTheyAskForAndDeferredOnesDoNot)
{
    GetGraphicsCaps().hasDeferredLighting = true;
    AddNode(Vector3f(0, 0, 5), {CasterMaterial(-1)});
    struct Case
    {
        int32_t path;
        uint32_t mode;
        // the device reads depth back from the deferred loop's own buffer
        bool readsDeferredDepth;
        bool depth;
        bool depthNormals;
    };
    // The deferred rows ask for depth-normals and never get it. If the device can read the
    // deferred loop's depth, no texture is made; if not, a depth texture is rendered although the
    // mode did not ask for one.
    const Case cases[] = {
        {kRenderPathForward, kDepthTexDepthNormalsBit, false, false, true},
        {kRenderPathVertexLit, kDepthTexDepthBit | kDepthTexDepthNormalsBit, false, true, true},
        {kRenderPathDeferredLighting, kDepthTexDepthNormalsBit, true, false, false},
        {kRenderPathDeferredLighting, kDepthTexDepthNormalsBit, false, true, false},
    };
    for (const Case& c : cases)
    {
        m_Camera->SetRenderingPath(c.path);
        m_Camera->SetDepthTextureMode(c.mode);
        GetGraphicsCaps().hasNativeDepthTexture = c.readsDeferredDepth;
        // Emptied for each row so that the last clear, checked below, belongs to this render.
        m_Device.m_Clears.clear();
        m_Camera->RenderDepthTextures(m_Results, GetGlobalShaderState());
        RenderTexture* depth = m_Camera->GetDepthTexture();
        RenderTexture* normals = m_Camera->GetDepthNormalsTexture();
        EXPECT_EQ(depth != nullptr, c.depth) << c.path;
        EXPECT_EQ(normals != nullptr, c.depthNormals) << c.path;
        if (depth != nullptr)
        {
            EXPECT_STREQ(depth->GetName(), "Camera DepthTexture");
        }
        if (normals != nullptr)
        {
            EXPECT_STREQ(normals->GetName(), "Camera DepthNormalsTexture");
            ASSERT_FALSE(m_Device.m_Clears.empty());
            // When both textures are rendered, the depth-normals one is cleared last, so the last
            // entry is the one to look at.
            const RecordedClear& clear = m_Device.m_Clears.back();
            EXPECT_EQ(clear.color[0], 0.5f);
            EXPECT_EQ(clear.color[1], 0.5f);
            EXPECT_EQ(clear.color[2], 1.0f);
            EXPECT_EQ(clear.color[3], 1.0f);
            EXPECT_EQ(GetGlobalShaderState().sheet.FindTexEnv(
                          FastPropertyName("_CameraDepthNormalsTexture").index) != nullptr,
                      true);
        }
        // Returns this row's textures; otherwise the next row could find them still set and pass
        // or fail for the wrong reason.
        m_Camera->CleanupAfterRendering();
    }
}

// A visible shadowed directional light makes a forward camera render its depth for screen-space
// shadows, only when no replacement shader that cannot run is given, the quality level allows
// directional shadows and the projection is not oblique.
TEST_F(CameraDepthTexturesTest, ScreenSpaceShadowsAskForDepthOnlyWhereTheyCanBeCollected)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasNativeDepthTexture = true;
    caps.hasShadowCompareSampling = true;
    caps.hasRenderToCubemap = true;
    Object* savedQuality = ManagerPtrByIndex(kManagerIndexQualitySettings);
    auto* quality = static_cast<QualitySettings*>(
        Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    SetManagerPtrByIndex(kManagerIndexQualitySettings, quality);
    AddNode(Vector3f(0, 0, 5), {CasterMaterial(-1)});
    Light* sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0));
    AddActiveLight(*sun, kActiveLightGroupDirectional);
    ASSERT_TRUE(m_Results.shadowCullingEntries.resize_initialized(1, ShadowCullingEntry()));
    // Ties the single shadow entry to the first active light, which is the sun added above.
    m_Results.shadowCullingEntries[0].lightIndex = 0;
    // The incomplete Blend line makes a shader that cannot run. The two asserts confirm the
    // difference before the table relies on it.
    Shader* broken = MakeShader("Pass { Blend }", "", "Test/Broken");
    Shader* working = MakeShader(PassWithMarker("", 0.5f), "", "Test/Working");
    ASSERT_FALSE(broken->IsSupported());
    ASSERT_TRUE(working->IsSupported());
    Matrix4x4f oblique;
    oblique.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    // An ordinary perspective matrix has 0 here. A value in the depth row makes depth depend on x,
    // which is what makes the projection oblique.
    oblique.Get(2, 0) = 0.25f;
    struct Case
    {
        const char* name;
        Shader* replacement;
        bool obliqueProjection;
        int shadows;
        bool depth;
    };
    // The first row is the full set of conditions; the second swaps in a harmless replacement, and
    // each later row breaks exactly one condition.
    const Case cases[] = {
        {"collected", nullptr, false, 1, true},
        {"a replacement shader that runs", working, false, 1, true},
        {"a replacement shader that cannot run", broken, false, 1, false},
        {"an oblique projection", nullptr, true, 1, false},
        {"shadows off in the quality level", nullptr, false, 0, false},
    };
    for (const Case& c : cases)
    {
        for (QualitySetting& level : quality->GetLevels())
        {
            level.shadows = c.shadows;
            level.shadowDistance = 50.0f;
        }
        m_Results.replacementShader = c.replacement;
        // Reset explicitly in the other rows, because a matrix set by the oblique row would
        // otherwise carry over into the next one.
        if (c.obliqueProjection)
            m_Camera->SetProjectionMatrix(oblique);
        else
            m_Camera->ResetProjectionMatrix();
        m_Camera->SetRenderingPath(kRenderPathForward);
        // The camera asks for no texture itself, so a depth texture can only come from the
        // shadows' need for it.
        m_Camera->SetDepthTextureMode(0);
        m_Camera->RenderDepthTextures(m_Results, GetGlobalShaderState());
        EXPECT_EQ(m_Camera->GetDepthTexture() != nullptr, c.depth) << c.name;
        m_Camera->CleanupAfterRendering();
    }
    m_Results.replacementShader = nullptr;
    m_Results.shadowCullingEntries.clear();
    m_Camera->ResetProjectionMatrix();
    // The saved manager returns to the slot before the test's own is destroyed.
    SetManagerPtrByIndex(kManagerIndexQualitySettings, savedQuality);
    DestroySingleObject(quality);
}

TEST_F(CameraDepthTexturesTest, OnlyOpaqueShadowCastersReachTheDepthTextureAndShadowsOnlyOnesOnlyDepthNormals)
{
    struct Case
    {
        const char* name;
        int32_t queue;
        bool withCaster;
        bool shadowsOnly;
        int depthDraws;
        int depthNormalsDraws;
    };
    // The depth texture needs both an opaque queue, with 2500 still counting and 3000 not, and a
    // shadow-caster pass. The depth-normals replacement looks at neither, so every row draws it
    // once.
    const Case cases[] = {
        {"transparent queue", 3000, true, false, 0, 1},
        {"custom queue 2500", 2500, true, false, 1, 1},
        {"no shadow-caster pass", -1, false, false, 0, 1},
        {"shadows only", -1, true, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        // Nodes go before the renderers they point to, and each row then starts with a single
        // object.
        m_Results.nodes.resize_uninitialized(0);
        m_Renderers.clear();
        Material* material =
            c.withCaster ? CasterMaterial(c.queue)
                         : MakeMaterial(MakeShader(PassWithMarker("", 0.1f), "\"RenderType\"=\"Opaque\""));
        LoopTestRenderer& renderer = AddNode(Vector3f(0, 0, 5), {material});
        if (c.shadowsOnly)
            renderer.SetShadowsOnly();
        m_Device.m_LoopDraws.clear();
        m_Camera->SetDepthTextureMode(kDepthTexDepthBit | kDepthTexDepthNormalsBit);
        m_Camera->RenderDepthTextures(m_Results, GetGlobalShaderState());
        EXPECT_EQ(DrawsWithMarker(0.3f), c.depthDraws) << c.name;
        EXPECT_EQ(DrawsWithMarker(0.7f), c.depthNormalsDraws) << c.name;
        m_Camera->CleanupAfterRendering();
    }
}

// A light's caster bias left in the built-in slot by its shadow map must not push the camera's depth
// away: the depth pass draws with a zero bias and leaves the light's in place.
TEST_F(CameraDepthTexturesTest, TheDepthPassDrawsWithoutTheCasterBiasAndRestoresIt)
{
    AddNode(Vector3f(0, 0, 5), {CasterMaterial(-1)});
    // A reference into the device's values, so the checks at the end read what the pass left there
    // and not a copy.
    Vector4f& slot = m_Device.GetBuiltinParamValues().GetVector(48);
    const Vector4f lightBias(0.05f, 1.0f, 0.4f, 0.0f);
    slot = lightBias;
    m_Camera->SetDepthTextureMode(kDepthTexDepthBit);
    m_Camera->RenderDepthTextures(m_Results, GetGlobalShaderState());
    // Without this, a pass that drew nothing would get through the loop below with no component
    // checked.
    ASSERT_EQ(DrawsWithMarker(0.3f), 1);
    for (const LoopDrawRecord& draw : m_Device.m_LoopDraws)
    {
        if (std::fabs(draw.passMarker - 0.3f) >= 1e-4f)
            continue;
        for (float component : draw.casterBias)
        {
            EXPECT_EQ(component, 0.0f);
        }
    }
    // The light's bias must be back exactly, component by component, since the zero bias is meant
    // only for the depth pass.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(slot.GetPtr()[i], lightBias.GetPtr()[i]) << i;
    m_Camera->CleanupAfterRendering();
    slot = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// The caster passes draw the camera's depth in their directional hard-shadow variant, whatever
// shadow variant the last light left selected.
TEST_F(CameraDepthTexturesTest, TheDepthPassSelectsTheDirectionalHardShadowVariant)
{
    AddNode(Vector3f(0, 0, 5), {CasterMaterial(-1)});
    ShaderKeywordSet& keywords = GetGlobalShaderState().keywords.keywords;
    // A full copy, because the pass itself changes the shared set; writing it back at the end
    // undoes both the test's and the pass's changes.
    const ShaderKeywordSet saved = keywords;
    // Three competing shadow keywords are switched on, so the pass has to turn each of them off
    // and not merely add its own.
    keywords.Enable(kShadowKeywordCube);
    keywords.Enable(kShadowKeywordScreen);
    keywords.Enable(kShadowKeywordSoft);
    m_Camera->SetDepthTextureMode(kDepthTexDepthBit);
    m_Camera->RenderDepthTextures(m_Results, GetGlobalShaderState());
    ASSERT_EQ(DrawsWithMarker(0.3f), 1);
    EXPECT_TRUE(keywords.IsEnabled(kShadowKeywordDepth));
    EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordCube));
    EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordScreen));
    EXPECT_FALSE(keywords.IsEnabled(kShadowKeywordSoft));
    m_Camera->CleanupAfterRendering();
    keywords = saved;
}

TEST_F(CameraDepthTexturesTest, AnEmptyTagGivesEveryObjectTheFirstSubshader)
{
    // The replacement is tagged Other while the object's shader has no RenderType at all, so
    // matching by tag finds nothing.
    Shader* replacement =
        MakeShader(PassWithMarker("", 0.7f), "\"RenderType\"=\"Other\"", "Test/Replacement");
    AddNode(Vector3f(0, 0, 5), {MakeMaterial(MakeShader(PassWithMarker("", 0.1f)))});
    RenderReplacementFromCulling(m_Results.nodes, *replacement, "RenderType", GetGlobalShaderState());
    EXPECT_EQ(DrawsWithMarker(0.7f), 0) << "no RenderType value, no replacement";
    RenderReplacementFromCulling(m_Results.nodes, *replacement, "", GetGlobalShaderState());
    // The draw records are not cleared between the two calls. The count of 1 belongs to the second
    // alone because the first was just shown to be 0.
    EXPECT_EQ(DrawsWithMarker(0.7f), 1);
}

TEST_F(CameraDepthTexturesTest, SpecialRendersRejectBadCubemapTargetsAndRestoreTheCamera)
{
    RenderTexture* flat = GetTempBufferPool().GetTempBuffer(16, 16, 0, 0, 0, 0, 1);
    const size_t before = Logged().size();
    // The low six bits select the six faces. The target is refused whatever the mask, once for
    // being flat and once for being null.
    EXPECT_FALSE(m_Camera->RenderToCubemap(flat, 0x3F));
    EXPECT_FALSE(m_Camera->RenderToCubemap(nullptr, 0x3F));
    ASSERT_EQ(Logged().size(), before + 2);
    EXPECT_EQ(Logged()[before], "Render texture must be a cubemap");
    EXPECT_EQ(Logged()[before + 1], "A valid Cubemap texture or render texture must be provided");
    GetTempBufferPool().ReleaseTempBuffer(flat);
    // A refused render must leave the camera as it was, with the same field of view and no target
    // texture.
    EXPECT_EQ(m_Camera->GetFov(), 60.0f);
    EXPECT_EQ(m_Camera->GetTargetTexture().GetInstanceID(), 0);
}
TEST_F(CameraDepthTexturesTest, CubemapRendersDrawTheMaskedFacesAndRestoreTheCamera)
{
    GetGraphicsCaps().hasRenderToCubemap = true;
    auto* cubemap =
        static_cast<Cubemap*>(ProduceObject(Cubemap::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatRGB24, 0, 6, 0));
    // Path and field of view get values of their own, so a camera that was merely reset to
    // defaults would not pass as restored.
    m_Camera->SetRenderingPath(kRenderPathDeferredShading);
    m_Camera->SetFov(45.0f);
    struct Case
    {
        int mask;
        size_t clears;
    };
    // Each selected face is cleared once: mask 0x3F has six bits set, 0x01 one. An empty mask
    // draws nothing and still counts as success.
    const Case cases[] = {{0x3F, 6}, {0x01, 1}, {0x00, 0}};
    for (const Case& c : cases)
    {
        m_Device.m_Clears.clear();
        EXPECT_TRUE(m_Camera->RenderToCubemap(cubemap, c.mask)) << c.mask;
        EXPECT_EQ(m_Device.m_Clears.size(), c.clears) << c.mask;
        EXPECT_EQ(m_Camera->GetFov(), 45.0f);
        EXPECT_EQ(m_Camera->GetRenderingPath(), kRenderPathDeferredShading);
        // Aspect and view matrix must go back to being computed; values left over from a face
        // would freeze the camera in that pose.
        EXPECT_TRUE(m_Camera->IsImplicitAspect());
        EXPECT_TRUE(m_Camera->IsImplicitWorldToCameraMatrix());
        EXPECT_EQ(m_Camera->GetTargetTexture().GetInstanceID(), 0);
        EXPECT_FALSE(m_Device.GetInvertProjectionMatrix());
    }
    EXPECT_EQ(GetTempBufferPool().GetTakenCount(), 0);

    // a lost device renders nothing and says so with false
    m_Device.m_ReportInvalidState = true;
    m_Device.m_Clears.clear();
    EXPECT_FALSE(m_Camera->RenderToCubemap(cubemap, 0x3F));
    m_Camera->StandaloneRender(0, nullptr, std::string());
    EXPECT_TRUE(m_Device.m_Clears.empty());
    // Switched off again so that the refusal below can only come from the cubemap not being
    // readable.
    m_Device.m_ReportInvalidState = false;

    cubemap->SetIsReadable(false);
    const size_t before = Logged().size();
    EXPECT_FALSE(m_Camera->RenderToCubemap(cubemap, 0x3F));
    ASSERT_EQ(Logged().size(), before + 1);
    EXPECT_EQ(Logged()[before], "Unable to render to cubemap, make sure it's marked as'Readable'");
    DestroySingleObject(cubemap);
}

// Stereo never runs on this platform (the screen manager reports none); forced here.
TEST_F(CameraDepthTexturesTest, StereoRendersTwoEyesAndLeavesTheMatricesImplicit)
{
    m_Device.m_Clears.clear();
    m_Camera->RenderStereo(GetGlobalShaderState(), 0);
    // One clear for each eye. The matrices set for the eyes must not stay behind as overrides.
    EXPECT_EQ(m_Device.m_Clears.size(), 2u);
    EXPECT_TRUE(m_Camera->IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(m_Camera->IsImplicitProjectionMatrix());
}

TEST(CameraEffectsKeyTest, DepthItemsSortBySubshaderBatchDepthAndMaterial)
{
    struct Case
    {
        int subShader;
        uint32_t batchKey;
        float depth;
        int32_t materialID;
        uint32_t expected;
    };
    // The first row adds up as 3 << 27, 0xFF << 19, the bits of 2.0f shifted right by 13 (0x20000)
    // and the material's 0x3E << 3 (0x1F0). In the last row, material 0x3F gives the same 0x1F0,
    // so its lowest bit does not count. Depth enters as raw float bits, so the sign bit makes -1.0
    // larger than 2.0 in that field.
    const Case cases[] = {
        {3, 0x1FF, 2.0f, 0x3E, 0x1FFA01F0u},
        {0, 0, 0.0f, 0, 0u},
        {31, 0xFF, -1.0f, 0x3F, 0xFFFDFDF0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeDepthItemSortKey(c.subShader, c.batchKey, c.depth, c.materialID), c.expected)
            << c.subShader;
}

} // namespace

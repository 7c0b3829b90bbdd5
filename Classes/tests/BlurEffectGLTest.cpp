// The blur effect itself on the OpenGL ES 3 device (Mesa), in process: a managed Blur with the
// sample's "Hidden/FastBlur" shader is handed a 1024 x 768 source (left half red, right half blue)
// as the camera's image-effect chain hands it, and its snapshot and output are read back. The
// snapshot is the source halved; with no iterations it is the downsampled frame; a later size
// change leaves the output frozen until the effect is switched off and on; a device without
// render textures passes the frame through and switches the effect off with a warning per check.
// Each case runs in a child process of its own (the managed runtime starts once per process).

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"

#include "Game/GameClasses.h"
#include "Game/World/Blur.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/GraphicsInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The cases build a device, the managed runtime and a camera with a Blur in a child process, run
// one or more frames through the effect and compare pixels read back with the known red and blue
// source. Start() fills the fixture's members, a case sets the Blur's fields and calls Render(),
// and Stop() takes everything down again. The effect keeps its first result in m_StoredRT and
// draws from it until it is disabled, so a changed setting shows only after switching it off and
// on. Failures reach the parent process through the child's exit status.
constexpr int kBlurEffectWidth = 1024;
constexpr int kBlurEffectHeight = 768;
using BlurEffectPixel = std::array<int, 3>;

// Reads a shader source from the sample's Shaders directory. A file that cannot be opened gives an
// empty string, so the callers assert on the text or on its parsing.
std::string ReadBlurEffectShader(const char* name)
{
    std::ifstream in(std::filesystem::path(ORVEX_SAMPLE_SOURCES) / "Shaders" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the texture as a PNG beside the test program, for a look; its path.
std::filesystem::path PngFrameTestKeep(OrvexEngine::Texture2D* texture, const char* name)
{
    // A relative name lands in the working directory. The path comes back even when the encoding
    // gave null and nothing was written.
    const std::filesystem::path kept = std::filesystem::absolute(name);
    Managed::Array<uint8_t>* png = texture->EncodeToPNG();
    if (png != nullptr)
        std::ofstream(kept, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(png->Elements()), Managed::ArrayGetLength(png, 0));
    return kept;
}

// Takes the place of the engine's render texture query in the pass-through case. Its signature
// must match that call's, since it is installed through a cast.
bool BlurEffectNoRenderTextures()
{
    return false;
}

// The parameter is the OpenGL ES version. In the parent process these members stay null, as it
// only probes for a context and waits for the child.
class BlurEffectGLTest : public GLESContextDeviceTest
{
protected:
    // The managed runtime starts once per process and this program's boot tests start it in
    // children of their own: each case runs its world in a child too, so the parent never starts it.
    void SetUp() override
    {
        // A small temporary context answers whether this version is available, and is gone again
        // before the child makes its own.
        if (!GLESTestContext(GetParam(), 16, 16).IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
    }
    // The parent has set up nothing to take down. The base class's teardown is called at the end
    // of Stop() instead, in the child.
    void TearDown() override {}

    // Runs one case as a death test: the child starts the world, runs the body and leaves with
    // status 0 only if no check failed. The body's captures refer to the child's own copy of the
    // fixture, so nothing it changes comes back to the parent.
    void RunInChild(const std::function<void()>& body)
    {
        // The style is a flag of the whole program, so it is saved here and put back for the tests
        // that follow.
        const std::string style = GTEST_FLAG_GET(death_test_style);
        // In this style the child runs the test program afresh up to this statement rather than
        // going on from a fork of a process that may already have threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // An ASSERT or a skip inside Start() only returns from Start(), hence the check before the
        // body. Stop() runs in either case, and _Exit then ends the child without running static
        // destructors. The empty pattern accepts whatever the child printed.
        EXPECT_EXIT(
            {
                Start();
                if (!HasFatalFailure() && !IsSkipped())
                    body();
                Stop();
                std::_Exit(HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
        GTEST_FLAG_SET(death_test_style, style);
    }

    // Builds the world from the bottom up: device, shader tables, managed runtime, classes,
    // internal calls, then the objects of the scene. It can return early at an assertion or a
    // skip, so Stop() must cope with any prefix of these steps.
    void Start()
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kBlurEffectWidth, kBlurEffectHeight);
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        // Made only if the process has none yet, and remembered, so that Stop() destroys no
        // scheduler it did not create.
        if (!JobSchedulerExists())
        {
            CreateJobScheduler(0);
            m_MadeJobScheduler = true;
        }
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(
            Rectf(0.0f, 0.0f, float(kBlurEffectWidth), float(kBlurEffectHeight)));
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        ObjectRegistryStaticInitialize();
        // Class registration holds for the whole process. A known Camera means it has been done
        // and must not be repeated.
        if (ClassInfoById(Camera::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClassesAndMessages();
        }
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        // The game's assembly has to be listed for the manager before the Blur class is used as a
        // component below.
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        // The managed side reaches the engine through these tables. The effect, the blits and the
        // reading back of pixels below all go through calls registered here, so they come before
        // any script object is made.
        RegisterDebugInternalCalls();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterGraphicsInternalCalls();
        RegisterRenderTextureInternalCalls();
        RegisterSystemInfoInternalCalls();
        RegisterTexture2DImageFileInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        m_Scripts = std::make_unique<RecordingScripts::RecordingWorld>();
        m_Log = std::make_unique<RecordingScripts::LogCapture>();

        // Graphics.Blit without a material copies through the engine's "Hidden/BlitCopy".
        InstallRenderTargetHooks();
        // The slot's present occupant is kept so that Stop() can put it back.
        m_PreviousMapper = ManagerPtrByIndex(kManagerIndexScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mapper->Reset();
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_Copy = static_cast<::Shader*>(
            Object::Produce(::Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Copy->Reset();
        ASSERT_TRUE(m_Copy->SetScriptText(ReadBlurEffectShader("Internal-BlitCopy.shader").c_str()));
        // The copy is looked up by this name, so the mapper has to be installed and know the
        // shader before the first Blit.
        m_Mapper->AddShader(PPtr<::Shader>(m_Copy->GetInstanceID()), "Hidden/BlitCopy");
        m_Device->BeginFrame();
        // Recorded because an assertion above can return before the frame is begun, and Stop()
        // must end only a frame that was.
        m_InFrame = true;

        const std::string source = ReadBlurEffectShader("Hidden-FastBlur.shader");
        ASSERT_FALSE(source.empty());
        m_Shader = static_cast<::Shader*>(
            Object::Produce(::Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        ASSERT_TRUE(m_Shader->SetScriptText(source.c_str()));
        // Without a usable blur shader the cases would not be measuring the blur at all, so the
        // start ends here.
        ASSERT_TRUE(m_Shader->IsSupported());

        // The object is activated only once the Blur is on it and has its shader, so whatever the
        // component does on activation finds the shader set.
        m_Camera = CreateGameObject("Run Camera", 0, 0, "Transform", "Camera", nullptr);
        m_Blur = static_cast<Blur*>(
            ScriptingWrapperFor(&m_Scripts->AddBehaviour(*m_Camera, Managed::ClassOf<Blur>())));
        m_Blur->blurShader = static_cast<OrvexEngine::Shader*>(ScriptingWrapperFor(m_Shader));
        m_Camera->Activate();

        // The source: left half red, right half blue, drawn through a 2 x 1 point-sampled texture.
        auto* native = static_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        native->Reset();
        native->InitTexture(2, 1, kTexFormatRGBA32, 0, 1, 0);
        // Kept at once, so that Stop() destroys the texture even if a later step fails.
        m_Halves = native;
        auto* texels = reinterpret_cast<ColorRGBA32*>(native->GetRawImageData());
        texels[0] = ColorRGBA32(255, 0, 0, 255);
        texels[1] = ColorRGBA32(0, 0, 255, 255);
        native->Apply(false, false);
        auto* halves = static_cast<OrvexEngine::Texture2D*>(ScriptingWrapperFor(native));
        // Point sampling keeps the edge sharp when two texels are stretched over 1024 columns:
        // column 511 samples at 511.5 / 1024, just under a half, and is red, and column 512 is
        // blue. Bilinear filtering would blend the two across the frame.
        halves->set_filterMode(OrvexEngine::FilterMode::Point);
        // Both targets are borrowed from the temporary pool and go back to it in Stop().
        m_Source = OrvexEngine::RenderTexture::GetTemporary(kBlurEffectWidth, kBlurEffectHeight, 0,
                                                            OrvexEngine::RenderTextureFormat::ARGB32);
        m_Destination = OrvexEngine::RenderTexture::GetTemporary(kBlurEffectWidth, kBlurEffectHeight, 0,
                                                                 OrvexEngine::RenderTextureFormat::ARGB32);
        OrvexEngine::Graphics::Blit(halves, m_Source);
    }

    // Takes down what Start() made, users before what they use. The null checks and flags let it
    // run after a start that broke off at any point.
    void Stop()
    {
        // First, so that the releases below go through the engine's own calls again and not
        // through a case's substitute.
        m_StandIns.clear();
        m_Log.reset();
        if (m_Source != nullptr)
            OrvexEngine::RenderTexture::ReleaseTemporary(m_Source);
        if (m_Destination != nullptr)
            OrvexEngine::RenderTexture::ReleaseTemporary(m_Destination);
        // The camera carries the Blur, so it goes before the scripts' world and before the shader
        // the Blur refers to.
        if (m_Camera != nullptr)
            DestroyObjectChecked(m_Camera, false);
        if (m_Halves != nullptr)
            DestroySingleObject(m_Halves);
        m_Scripts.reset();
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        if (m_InFrame)
            m_Device->EndFrame();
        // The cached copy material uses the shader in m_Copy, which is destroyed further down.
        CleanupBlitCopyMaterial();
        // ReleaseTemporary above only returned the two targets to the pool. This empties the pool
        // while the device is still there.
        FlushTempBufferPool();
        if (m_Mapper != nullptr)
        {
            // The previous mapper goes back in before this one is destroyed, so the manager slot
            // never points at a dead object.
            SetManagerPtrByIndex(kManagerIndexScriptMapper, m_PreviousMapper);
            DestroySingleObject(m_Mapper);
        }
        if (m_Copy != nullptr)
            DestroySingleObject(m_Copy);
        SetRenderTargetHooks(nullptr);
        GetRenderManager().Reset();
        if (m_MadeJobScheduler)
            DestroyJobScheduler();
        m_MadeJobScheduler = false;
        GLESContextDeviceTest::TearDown();
    }

    // The frame through the effect, as the camera's chain runs it.
    void Render() { m_Blur->OnRenderImage(m_Source, m_Destination); }

    // A texture's pixels read back (ReadPixels from it made the active target).
    static OrvexEngine::Texture2D* ReadBack(OrvexEngine::RenderTexture* target)
    {
        // ReadPixels takes its pixels from the active target, so the wanted one is made active
        // first and cleared again afterwards, leaving later drawing unaffected.
        OrvexEngine::RenderTexture::set_active(target);
        OrvexEngine::Texture2D* read = OrvexEngine::Texture2D::New(target->get_width(), target->get_height(),
                                                                   OrvexEngine::TextureFormat::ARGB32, false);
        read->ReadPixels(
            OrvexEngine::Rect(0.0f, 0.0f, float(target->get_width()), float(target->get_height())), 0, 0);
        read->Apply();
        OrvexEngine::RenderTexture::set_active(nullptr);
        return read;
    }
    // The texel (x, y) of a texture, origin at the bottom left.
    static BlurEffectPixel At(OrvexEngine::Texture2D* texture, int x, int y)
    {
        // The half texel aims at the texel's centre, where bilinear filtering returns that texel
        // alone: x = 8 in a width of 512 samples at 8.5 / 512.
        const float u = (float(x) + 0.5f) / float(texture->get_width());
        const float v = (float(y) + 0.5f) / float(texture->get_height());
        const OrvexEngine::Color c = texture->GetPixelBilinear(u, v);
        // Adding a half before the cut rounds to the nearest step, so 254.6 becomes 255 and not
        // 254.
        return {int(c.r * 255.0f + 0.5f), int(c.g * 255.0f + 0.5f), int(c.b * 255.0f + 0.5f)};
    }
    static std::string Text(const BlurEffectPixel& p)
    {
        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }
    static void ExpectNear(const BlurEffectPixel& got, const BlurEffectPixel& want, const std::string& what)
    {
        // Each channel may be off by 2 for rounding on the way through the passes: 253 passes for
        // 255, 252 does not.
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), 2) << what << ": " << Text(got) << " for " << Text(want);
    }
    // One row of the output across the halves' edge (the middle third of the frame).
    static std::vector<BlurEffectPixel> EdgeRow(OrvexEngine::Texture2D* frame)
    {
        std::vector<BlurEffectPixel> row;
        const int y = frame->get_height() / 2;
        // In the 1024 x 768 frame these are the 48 columns 488 to 535 of row 384, 24 on each side
        // of the edge between 511 and 512.
        for (int x = frame->get_width() / 2 - 24; x < frame->get_width() / 2 + 24; ++x)
            row.push_back(At(frame, x, y));
        return row;
    }
    // Replaces an internal call by the full text of its signature. The slots form a linked list,
    // walked until the text matches; the assertion stops an unknown name before the null slot is
    // used.
    void StandIn(const char* text, InternalCallFunction standIn)
    {
        InternalCallSlotBase* slot = InternalCallSlotBase::First();
        while (slot != nullptr && std::strcmp(slot->GetText(), text) != 0)
            slot = slot->Next();
        ASSERT_NE(slot, nullptr) << text;
        // Exchange hands back the function that was installed, and the entry keeps it until Stop()
        // clears the list.
        m_StandIns.push_back(std::make_unique<PutBack>(slot, slot->Exchange(standIn)));
    }

    // Restores a slot's function when it is destroyed. It is held by unique_ptr, so the vector can
    // grow without a copy restoring the slot too early.
    struct PutBack
    {
        PutBack(InternalCallSlotBase* slot, InternalCallFunction was) : m_Slot(slot), m_Was(was) {}
        ~PutBack() { m_Slot->Exchange(m_Was); }
        InternalCallSlotBase* m_Slot;
        InternalCallFunction m_Was;
    };

    std::unique_ptr<RecordingScripts::RecordingWorld> m_Scripts;
    ::Texture2D* m_Halves = nullptr;
    std::vector<std::unique_ptr<PutBack>> m_StandIns;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    ::Shader* m_Shader = nullptr;
    ::Shader* m_Copy = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    // May be null when no mapper was installed, and is put back as it was.
    Object* m_PreviousMapper = nullptr;
    bool m_InFrame = false;
    ::GameObject* m_Camera = nullptr;
    // Not owned: it is a component of m_Camera and goes with it.
    Blur* m_Blur = nullptr;
    OrvexEngine::RenderTexture* m_Source = nullptr;
    OrvexEngine::RenderTexture* m_Destination = nullptr;
    bool m_MadeJobScheduler = false;
};

TEST_P(BlurEffectGLTest, TheSnapshotIsTheSourceHalvedAndWithoutIterationsTheDownsampledFrame)
{
    RunInChild(
        [this]
        {
            // The sizes are shifted right by this value: 1024 >> 1 is 512 and 768 >> 1 is 384.
            m_Blur->downsample = 1;
            m_Blur->blurIterations = 0;
            Render();
            ASSERT_NE(m_Blur->m_StoredRT, nullptr);
            OrvexEngine::Texture2D* snapshot = m_Blur->m_StoredRT;
            EXPECT_EQ(snapshot->get_width(), 512);
            EXPECT_EQ(snapshot->get_height(), 384);
            // The four taps of the downsample stay inside each half away from the edge.
            const BlurEffectPixel red = {255, 0, 0}, blue = {0, 0, 255};
            for (const auto& [x, y] : std::vector<std::pair<int, int>>{{8, 8}, {128, 192}, {250, 380}})
                ExpectNear(At(snapshot, x, y), red,
                           "snapshot at " + std::to_string(x) + ", " + std::to_string(y));
            // The snapshot's edge lies between columns 255 and 256, so the red samples stop at 250
            // and the blue ones begin at 262, clear of any mixing.
            for (const auto& [x, y] : std::vector<std::pair<int, int>>{{262, 3}, {384, 192}, {505, 380}})
                ExpectNear(At(snapshot, x, y), blue,
                           "snapshot at " + std::to_string(x) + ", " + std::to_string(y));
            // The output is the snapshot drawn over the whole frame.
            OrvexEngine::Texture2D* output = ReadBack(m_Destination);
            // Output pixels lie at twice the snapshot's coordinates: (200, 400) is drawn from
            // around (100, 200), well inside the red half.
            ExpectNear(At(output, 200, 400), red, "output's left half");
            ExpectNear(At(output, 800, 400), blue, "output's right half");
            // The sharp edge stays sharp without iterations: one texel of the snapshot either side.
            ExpectNear(At(snapshot, 254, 192), red, "left of the edge");
            ExpectNear(At(snapshot, 257, 192), blue, "right of the edge");

            const std::filesystem::path kept = PngFrameTestKeep(output, "BlurEffectGLTest-downsampled.png");
            SUCCEED() << "output kept at " << kept;
        });
}

// The stored downsample comes from level data: a negative one blurs at full size, one too large
// for the 1024 x 768 frame at the smallest size that keeps both sides a pixel (a shift of 9).
TEST_P(BlurEffectGLTest, ADownsampleOutOfRangeIsKeptToSizesOfAtLeastOnePixel)
{
    RunInChild(
        [this]
        {
            struct Case
            {
                int32_t downsample;
                int32_t width;
                int32_t height;
            };
            // Negative values count as a shift of 0. A shift of 9 gives 1024 >> 9 = 2 and 768 >> 9
            // = 1; a shift of 10 would leave a height of 0, so everything from 10 up to the
            // largest int32_t is held at 9.
            const Case cases[] = {{-1, 1024, 768}, {-40, 1024, 768}, {9, 2, 1}, {10, 2, 1}, {31, 2, 1},
                                  {0x7fffffff, 2, 1}};
            for (const Case& c : cases)
            {
                m_Blur->downsample = c.downsample;
                // One iteration, so that the blur passes also run at each of these sizes, down to
                // 2 x 1.
                m_Blur->blurIterations = 1;
                Render();
                ASSERT_NE(m_Blur->m_StoredRT, nullptr) << c.downsample;
                EXPECT_EQ(m_Blur->m_StoredRT->get_width(), c.width) << c.downsample;
                EXPECT_EQ(m_Blur->m_StoredRT->get_height(), c.height) << c.downsample;
                // Switched off and on, the next frame takes a new snapshot.
                m_Blur->set_enabled(false);
                m_Blur->set_enabled(true);
            }
        });
}

TEST_P(BlurEffectGLTest, ASizeChangeLeavesTheOutputFrozenUntilTheEffectIsSwitchedOffAndOn)
{
    RunInChild(
        [this]
        {
            m_Blur->downsample = 1;
            m_Blur->blurIterations = 2;
            m_Blur->blurSize = 1.0f;
            Render();
            // The row is kept whole as the reference for both comparisons below.
            const std::vector<BlurEffectPixel> first = EdgeRow(ReadBack(m_Destination));
            // The blur spreads the edge: the row runs through mixed colours.
            int mixed = 0;
            // A column counts as mixed when red and blue are both above 20, so the pure halves
            // (255, 0, 0) and (0, 0, 255) do not.
            for (const BlurEffectPixel& p : first)
                if (p[0] > 20 && p[2] > 20)
                    ++mixed;
            // Stretching a sharp snapshot to twice its size with bilinear filtering would mix only
            // columns 511 and 512, about (191, 0, 64) and (64, 0, 191). More than two therefore
            // needs the blur itself.
            EXPECT_GT(mixed, 2) << "the first frame's edge is blurred";

            m_Blur->blurSize = 6.0f;
            Render();
            Render();
            // Compared exactly, without a tolerance: the same stored texture is drawn in the same
            // way, so even a small difference would mean that a new snapshot was taken.
            EXPECT_EQ(EdgeRow(ReadBack(m_Destination)), first) << "the snapshot stays frozen";

            m_Blur->set_enabled(false);
            // Disabling drops the snapshot, and that is what makes the next frame blur anew with
            // the size of 6.
            EXPECT_EQ(m_Blur->m_StoredRT, nullptr);
            m_Blur->set_enabled(true);
            Render();
            OrvexEngine::Texture2D* wider = ReadBack(m_Destination);
            const std::vector<BlurEffectPixel> again = EdgeRow(wider);
            int mixedAgain = 0;
            for (const BlurEffectPixel& p : again)
                if (p[0] > 20 && p[2] > 20)
                    ++mixedAgain;
            EXPECT_NE(again, first) << "switched off and on, the new size is taken";
            // Being different is not enough: the count of mixed columns must grow for the new size
            // to have acted in the right direction.
            EXPECT_GT(mixedAgain, mixed) << "the larger size spreads the edge wider";
            PngFrameTestKeep(ReadBack(m_Destination), "BlurEffectGLTest-size6.png");
        });
}

TEST_P(BlurEffectGLTest, WithoutRenderTexturesTheFramePassesThroughAndTheEffectSwitchesOff)
{
    RunInChild(
        [this]
        {
            StandIn("OrvexEngine.SystemInfo::get_supportsRenderTextures()",
                    reinterpret_cast<InternalCallFunction>(&BlurEffectNoRenderTextures));
            // Built from the component's own ToString, since the warning names the object and is
            // compared as a whole.
            const std::string warning = "The image effect " + Managed::StringToUTF8(m_Blur->ToString()) +
                                        " has been disabled as it's not supported on the current platform.";
            // Counts only warnings with exactly this text, so other log entries do not disturb the
            // result.
            const auto warnings = [&]
            {
                int count = 0;
                for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
                    if (e.type == kLogTypeWarning && e.message == warning)
                        ++count;
                return count;
            };
            for (int check = 1; check <= 2; ++check)
            {
                // The effect has switched itself off in the previous round, so enabling it here
                // makes the next frame check for support again.
                m_Blur->set_enabled(true);
                Render();
                EXPECT_FALSE(m_Blur->get_enabled());
                EXPECT_EQ(m_Blur->m_StoredRT, nullptr) << "no snapshot";
                // The log is not cleared between rounds, so the total equals the round: 1, then 2.
                EXPECT_EQ(warnings(), check) << "one warning per failed check";
            }
            OrvexEngine::Texture2D* output = ReadBack(m_Destination);
            // Columns 510 and 513 lie two texels from the full-size edge between 511 and 512, so a
            // blurred result would show mixing here.
            ExpectNear(At(output, 510, 400), {255, 0, 0}, "the source, unblurred, left of the edge");
            ExpectNear(At(output, 513, 400), {0, 0, 255}, "the source, unblurred, right of the edge");
        });
}

// The one parameter is version 3 of OpenGL ES; where no such context can be made, SetUp() skips
// the case.
INSTANTIATE_TEST_SUITE_P(Api, BlurEffectGLTest, ::testing::Values(3));
} // namespace

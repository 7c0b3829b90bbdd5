// The blur's snapshot frame on Mesa (OpenGL ES 3, 1024 x 768, downsample 1, two iterations): the
// effect's render-image call from a dropped snapshot (downsample, two vertical and horizontal
// pairs, the read-back into a new snapshot and its blit to the target) against the same five
// blits with the same material, the same temporaries and the same read-back issued directly.
// Whichever arm runs first on Mesa is slower for its whole run (the wall time, not the CPU time),
// so compare them with --benchmark_enable_random_interleaving=true and a few repetitions.

#include "Game/GameClasses.h"
#include "Game/World/Blur.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/GraphicsInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/Vector4.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace BlurBench
{
// The source and target size. With the downsample of 1 used here the blur passes run at 512 x 384,
// a quarter of the pixels.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string ReadShader(const char* name)
{
    // Four parent_path calls climb from this source file through bench, World and Game to the
    // directory that holds Game, and PlayerData is looked up beside it. Moving this file to
    // another depth breaks the path. A file that cannot be opened gives an empty string, not an
    // error.
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / name;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

::Shader* MakeShader(const char* file, const char* name)
{
    auto* shader =
        static_cast<::Shader*>(Object::Produce(::Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    // Without its shader neither arm would do the work being compared, so a text that is refused
    // ends the process.
    if (!shader->SetScriptText(ReadShader(file).c_str()))
        std::abort();
    shader->SetName(name);
    return shader;
}

// One process-wide world: the context, the device, the scripts and the blur on its camera.
struct World
{
    // Members are destroyed in reverse order, so the scripts go before the context they were built
    // on.
    std::unique_ptr<GLESTestContext> m_Context;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_Scripts;
    ::Shader* m_BlurShader = nullptr;
    Blur* m_Blur = nullptr;
    OrvexEngine::Material* m_Material = nullptr; // the direct arm's
    OrvexEngine::RenderTexture* m_Source = nullptr;
    OrvexEngine::RenderTexture* m_Destination = nullptr;
    // Stays false when the constructor returns early, and the pointers above then stay null. Both
    // benchmarks test it before they touch anything else.
    bool m_Ok = false;

    World()
    {
        // The order of this constructor matters: allocators, context and device, class
        // registration, managers and shaders, scripting domain, internal calls, and only then
        // objects with scripts on them.
        InitializeMainThreadAllocators();
        m_Context = std::make_unique<GLESTestContext>(3, kWidth, kHeight);
        if (!m_Context->IsValid() || CreateGLESTestDevice(*m_Context) == nullptr)
            return;
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClassesAndMessages();
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        ::Shader::CreateStaticTables();
        if (!JobSchedulerExists())
            CreateJobScheduler(0);
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        InstallRenderTargetHooks();
        auto* mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mapper->Reset();
        SetManagerPtrByIndex(kManagerIndexScriptMapper, mapper);
        ::Shader* copy = MakeShader("Internal-BlitCopy.shader", "Hidden/BlitCopy");
        // The copy shader goes into the mapper under its name, while the blur shader is handed
        // directly to the component and to the direct arm's material.
        mapper->AddShader(PPtr<::Shader>(copy->GetInstanceID()), "Hidden/BlitCopy");
        m_BlurShader = MakeShader("Hidden-FastBlur.shader", "Hidden/FastBlur");

        CreateScriptingRootDomain();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterDebugInternalCalls();
        RegisterGraphicsInternalCalls();
        RegisterRenderTextureInternalCalls();
        RegisterSystemInfoInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        m_Scripts = std::make_unique<RecordingScripts::RecordingWorld>();

        GameObject* camera = CreateGameObject("Run Camera", 0, 0, "Transform", "Camera", nullptr);
        ::MonoBehaviour& native = m_Scripts->AddBehaviour(*camera, Managed::ClassOf<Blur>());
        m_Blur = static_cast<Blur*>(ScriptingWrapperFor(&native));
        auto* shader = static_cast<OrvexEngine::Shader*>(ScriptingWrapperFor(m_BlurShader));
        // The shader and the settings are assigned before Activate is called on the camera.
        // DirectFrame repeats the downsample and the iteration count as literals, so a change here
        // must be made there too.
        m_Blur->blurShader = shader;
        m_Blur->downsample = 1;
        m_Blur->blurIterations = 2;
        camera->Activate();
        // Built from the same shader as the effect uses, so both arms run the same passes, yet a
        // separate material, so neither arm overwrites the other's parameters.
        m_Material = OrvexEngine::Material::New(shader);

        GetGfxDevice().BeginFrame();
        // Both full-size targets are taken once and kept for the whole process, so taking them is
        // not part of either arm's time.
        m_Source = OrvexEngine::RenderTexture::GetTemporary(kWidth, kHeight, 0,
                                                            OrvexEngine::RenderTextureFormat::ARGB32);
        m_Destination = OrvexEngine::RenderTexture::GetTemporary(kWidth, kHeight, 0,
                                                                 OrvexEngine::RenderTextureFormat::ARGB32);
        m_Ok = m_Blur->CheckResources();
        // One frame of each first: the passes' programs link on their first draw.
        if (m_Ok)
        {
            EffectFrame();
            DirectFrame();
        }
    }

    // The effect's snapshot frame: its snapshot dropped first, as switching it on again does.
    void EffectFrame()
    {
        // The old texture is destroyed at once, so snapshots do not pile up over the iterations.
        if (OrvexEngine::Ref<OrvexEngine::Texture2D>(m_Blur->m_StoredRT))
            OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(m_Blur->m_StoredRT));
        // Clearing the field makes every call start without a snapshot, which is the case being
        // measured.
        m_Blur->m_StoredRT = nullptr;
        m_Blur->OnRenderImage(m_Source, m_Destination);
    }

    // The same passes, temporaries and read-back, issued directly.
    void DirectFrame()
    {
        using OrvexEngine::FilterMode;
        using OrvexEngine::Graphics;
        using OrvexEngine::RenderTexture;
        // A static, so the string is made once, in the warm-up frame, and its allocation stays out
        // of the timed ones.
        static Managed::StringObject* parameter = Managed::StringNew("_Parameter");
        // Comes to 1.5. The downsample pass uses it as it is, and the loop below adds the
        // iteration's index to it.
        const float size = 3.0f * 0.5f;
        m_Material->SetVector(parameter, {size, -size, 0.0f, 0.0f});
        m_Source->set_filterMode(FilterMode::Bilinear);
        // The shift by 1 matches the blur's downsample of 1: 1024 becomes 512 and 768 becomes 384.
        const int32_t w = kWidth >> 1, h = kHeight >> 1;
        RenderTexture* rt = RenderTexture::GetTemporary(w, h, 0, m_Source->get_format());
        rt->set_filterMode(FilterMode::Bilinear);
        Graphics::Blit(m_Source, rt, m_Material, 0);
        for (int i = 0; i < 2; ++i)
        {
            // Iteration 0 sets 1.5 and -1.5, iteration 1 sets 2.5 and -2.5, so the second pair of
            // passes samples wider.
            m_Material->SetVector(parameter, {size + float(i), -size - float(i), 0.0f, 0.0f});
            // Pass 1 is the vertical blur and pass 2 the horizontal one. Two iterations make four
            // blits, five with the downsample above.
            for (int pass = 1; pass <= 2; ++pass)
            {
                // The next target is taken before the current one is released, because a blit
                // cannot read and write the same texture. No more than two half-size temporaries
                // are held at a time, and the released one can serve a later pass.
                RenderTexture* next = RenderTexture::GetTemporary(w, h, 0, m_Source->get_format());
                next->set_filterMode(FilterMode::Bilinear);
                Graphics::Blit(rt, next, m_Material, pass);
                RenderTexture::ReleaseTemporary(rt);
                rt = next;
            }
        }
        // ReadPixels copies from the active render target, so the last blurred one has to be made
        // active first.
        RenderTexture::set_active(rt);
        OrvexEngine::Texture2D* snapshot =
            OrvexEngine::Texture2D::New(w, h, OrvexEngine::TextureFormat::ARGB32, false);
        snapshot->ReadPixels(OrvexEngine::Rect(0.0f, 0.0f, float(w), float(h)), 0, 0);
        // ReadPixels fills only the texture's CPU copy. Apply uploads it, and without that the
        // blit below would not show the pixels just read.
        snapshot->Apply();
        Graphics::Blit(snapshot, m_Destination);
        RenderTexture::ReleaseTemporary(rt);
        // Each direct frame creates and destroys one snapshot. The effect's frame does the same,
        // except that it destroys the one left by the frame before.
        OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(snapshot));
    }
};

World& TheWorld()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop, so the setup
    // and the warm-up frames are not measured.
    static World world;
    return world;
}

void BM_BlurSnapshotFrame(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.m_Ok)
    {
        state.SkipWithError("no OpenGL ES 3 context or the blur cannot run");
        return;
    }
    for (auto _ : state)
        world.EffectFrame();
}

void BM_BlurSnapshotPassesDirect(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.m_Ok)
    {
        state.SkipWithError("no OpenGL ES 3 context or the blur cannot run");
        return;
    }
    for (auto _ : state)
        world.DirectFrame();
}
// Registered first, so without random interleaving this is the arm that takes the slower first
// run.
BENCHMARK(BM_BlurSnapshotPassesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurSnapshotFrame)->Unit(benchmark::kMillisecond);
} // namespace BlurBench

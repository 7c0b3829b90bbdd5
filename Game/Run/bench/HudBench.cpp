// 1000 HUD frames: the in-run menu with every button and bar registered (the bars shown and
// filled each frame, as the gadgets, the drone and the shooting fill them) while the 3-2-1-GO
// countdown ticks every 0.4 s with its four images fading, against the same frames with the menu
// and its elements disabled and no fills (the countdown still running). The game manager exists
// in runner mode but does not update. The heap counter is the collector's bytes allocated per
// frame after the warm-up frames.

#include "Game/GameClasses.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/bench/RunBenchWorldSupport.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "Runtime/AnimationData/Animation.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AsyncOperationInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace HudBench
{
constexpr int kFrames = 1000;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kTickFrames = 24; // the countdown's 0.4 s

double& ClockNow()
{
    static double now = 1000.0;
    return now;
}
double Clock()
{
    return ClockNow();
}

void RegisterHudBenchCalls()
{
    RegisterRandomInternalCalls();
    RegisterApplicationInternalCalls();
    RegisterResourcesInternalCalls();
    RegisterAsyncOperationInternalCalls();
    RegisterAudioInternalCalls();
    RegisterAnimationInternalCalls();
    RegisterUIInternalCalls();
    RegisterTextureInternalCalls();
    RegisterTexturePixelInternalCalls();
}

struct World : RunBenchWorldSupport::ScriptWorld
{
    cEasyMenu* m_Menu = nullptr;
    cStartCounter* m_Counter = nullptr;
    std::vector<::MonoBehaviour*> m_HudNatives; // the menu, its buttons and bars
    int m_Frame = 0;

    World()
        : ScriptWorld(&Clock, &RegisterHudBenchCalls)
    {
        ScriptComponentTest::ListImages(*GetMonoManagerPtr(), {kUiAssemblyFileName, kTextComponentsAssemblyFileName});
        GameObject& services = Made("Services", nullptr, false);
        auto* ui = Add<cUIManager>(services);
        ui->m_DefaultPage = Managed::StringNew("ingame_321GO_Page"); // shown once, then the count shows it again
        auto* audio = Add<cAudioManager>(services);
        ::MonoBehaviour* menuNative = nullptr;
        m_Menu = Add<cEasyMenu>(services, &menuNative);
        m_HudNatives.push_back(menuNative);
        services.Activate();

        // The countdown's page, in a group of its own.
        GameObject& groupObject = Made("Ingame", nullptr, true, "RectTransform");
        auto* group = Add<cUIPageGroup>(groupObject);
        GameObject& pageObject = Made("ingame_321GO_Page", &groupObject, true);
        auto* page = Add<cUIPage>(pageObject);
        auto* pages = static_cast<Managed::Array<cUIPage*>*>(Managed::ArrayNew(Managed::ClassOf<cUIPage>(), 1));
        (*pages)[0] = page;
        group->m_PageList = pages; // the group registers its page with the manager at its start

        GameObject& managerObject = Made("Game Manager", nullptr, false);
        ::MonoBehaviour* gameNative = nullptr;
        cGameManager* game = Add<cGameManager>(managerObject, &gameNative);
        gameNative->SetEnabled(false); // woken (the instance), never updated
        managerObject.Activate();
        game->m_AudioManager = audio;
        game->m_bRunnerMode = true;

        GameObject& counterObject = Made("Counter", nullptr, false);
        m_Counter = Add<cStartCounter>(counterObject);
        for (int32_t i = 0; i < m_Counter->m_pImage->m_Length; ++i)
        {
            GameObject& imageObject = Made("Count image", &counterObject, true, "RectTransform");
            auto* scale = Add<cStartCounterImageScale>(imageObject);
            scale->m_ImageType = static_cast<cStartCounterImageScale::eImage>(i);
            scale->m_pImage = Add<OrvexEngine::UI::Image>(imageObject);
            (*m_Counter->m_pImage)[i] = scale;
        }
        counterObject.Activate();

        for (int32_t i = 0; i < static_cast<int32_t>(eButton::COUNT); ++i)
        {
            GameObject& object = HudObject("Button");
            ::MonoBehaviour* native = nullptr;
            auto* button = Add<cIngameButton>(object, &native);
            button->m_Type = static_cast<eButton>(i);
            button->m_Canvas = CanvasOf(object);
            button->m_Animation = AnimationOf(object);
            m_HudNatives.push_back(native);
        }
        std::vector<cIngameProgressBar*> bars;
        for (int32_t i = 0; i < static_cast<int32_t>(eProgressBar::COUNT); ++i)
        {
            GameObject& object = HudObject("Bar");
            ::MonoBehaviour* native = nullptr;
            auto* bar = Add<cIngameProgressBar>(object, &native);
            bar->m_Type = static_cast<eProgressBar>(i);
            bar->m_Canvas = CanvasOf(object);
            bar->m_Animation = AnimationOf(object);
            GameObject& fill = Made("Fill", &object, true, "RectTransform");
            bar->m_Slider = Add<OrvexEngine::UI::Image>(fill);
            bars.push_back(bar);
            m_HudNatives.push_back(native);
        }
        Frame(); // Start: everything registers
        for (int32_t i = 0; i < static_cast<int32_t>(eButton::COUNT); ++i)
            if (m_Menu->GetButton(static_cast<eButton>(i)) == nullptr)
                Fail("a button did not register");
        for (cIngameProgressBar* bar : bars)
        {
            if (m_Menu->GetBar(bar->m_Type) != bar)
                Fail("a bar did not register");
            // Shown as a running gadget's bar is (the slide clip is scene data, left out here).
            bar->m_bVisible = true;
            bar->m_Canvas->set_enabled(true);
        }
        Frames(120); // every first use made
    }

    static void Fail(const char* why)
    {
        std::fprintf(stderr, "HUD bench: %s\n", why);
        std::abort();
    }
    static GameObject& HudObject(const char* name)
    {
        return *CreateGameObject(name, 1, 0, "RectTransform", "Canvas", "Animation", nullptr);
    }
    static OrvexEngine::Canvas* CanvasOf(GameObject& object)
    {
        return static_cast<OrvexEngine::Canvas*>(ScriptingWrapperFor(object.QueryComponent<::UI::Canvas>()));
    }
    static OrvexEngine::Animation* AnimationOf(GameObject& object)
    {
        return static_cast<OrvexEngine::Animation*>(ScriptingWrapperFor(object.QueryComponent<::Animation>()));
    }

    // One frame; the countdown ticks every 0.4 s and starts over after its "GO".
    void Frame(bool hud = true)
    {
        ClockNow() += kFrameSeconds;
        m_Time->Update();
        if (++m_Frame % kTickFrames == 0)
        {
            if (!m_Counter->IsShowing())
                m_Counter->m_StartCounterState = e321GO::THREE;
            m_Counter->CountDown();
        }
        if (hud)
        {
            const float fill = static_cast<float>(m_Frame % 600) / 600.0f;
            for (int32_t i = 0; i < static_cast<int32_t>(eProgressBar::COUNT); ++i)
                m_Menu->UpdateBar(static_cast<eProgressBar>(i), fill);
        }
        m_World->Driver().RunFrame();
    }
    void Frames(int count, bool hud = true)
    {
        for (int i = 0; i < count; ++i)
            Frame(hud);
    }
    void EnableHud(bool enabled)
    {
        for (::MonoBehaviour* native : m_HudNatives)
            native->SetEnabled(enabled);
    }
};

// Taken like the other run benches' worlds: a world one of them left would otherwise keep running
// its scripts in these frames.
World& TheWorld()
{
    return RunBenchWorldSupport::Use<World>();
}

void HudFrames(benchmark::State& state, bool hud)
{
    World& world = TheWorld();
    world.EnableHud(hud);
    world.Frames(2, hud);
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        world.Frames(kFrames, hud);
    state.counters["heapBytesPerFrame"] = double(GC_get_total_bytes() - before) / double(state.iterations() * kFrames);
    world.EnableHud(true);
}

void BM_HudFrames(benchmark::State& state)
{
    HudFrames(state, true);
}
BENCHMARK(BM_HudFrames)->Unit(benchmark::kMicrosecond);

void BM_HudFramesWithTheMenuDisabled(benchmark::State& state)
{
    HudFrames(state, false);
}
BENCHMARK(BM_HudFramesWithTheMenuDisabled)->Unit(benchmark::kMicrosecond);
} // namespace HudBench

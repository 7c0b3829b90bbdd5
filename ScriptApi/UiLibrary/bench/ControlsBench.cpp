// One frame of 50 coasting scroll views, each driving two scrollbars (the late update, the
// bounds, the scrollbars' sizes, values and handle anchors, the change event), against writing the
// same content positions and handle anchors directly; and the collected heap's bytes per frame.

#include "ScriptApi/UiLibrary/bench/UiBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/UiLibrary/UI/Scrollbar.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <benchmark/benchmark.h>

#include <gc.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ControlsBench
{
using OrvexEngine::RectTransform;
using OrvexEngine::Vector2;
using OrvexEngine::UI::Scrollbar;
using OrvexEngine::UI::ScrollRect;

constexpr int kViews = 50;

double s_Now = 100.0;
double Now()
{
    return s_Now;
}

struct View
{
    ScrollRect* scroll;
    RectTransform* content;
    RectTransform* horizontalHandle;
    RectTransform* verticalHandle;
};

RectTransform* MakeRect(const char* name, RectTransform* parent, Vector2 at, Vector2 size,
                        ::GameObject** made)
{
    ::GameObject* object = CreateGameObject(name, 1, 0, "RectTransform", nullptr);
    if (parent != nullptr)
        object->GetTransform().SetParent(static_cast<::Transform*>(parent->m_CachedPtr));
    auto* rect = static_cast<RectTransform*>(ScriptingWrapperFor(&object->GetTransform()));
    rect->set_anchorMin(Vector2::get_zero());
    rect->set_anchorMax(Vector2::get_zero());
    rect->set_sizeDelta(size);
    rect->set_anchoredPosition(at + size * 0.5f);
    if (made != nullptr)
        *made = object;
    return rect;
}

struct World
{
    RecordingScripts::RecordingWorld* m_Recording = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<View> m_Views;

    World()
    {
        EnsureUiBenchStarted();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        // The library's image beside the engine's and the recording one, as the player lists it.
        ScriptComponentTest::ListImages(manager, {kUiAssemblyFileName});
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterTimeInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterUIInternalCalls();
        m_Recording = new RecordingScripts::RecordingWorld();
        TimeManager::SetRealTimeFunction(&Now);
        m_Time = static_cast<TimeManager*>(
            ::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        Step();
        RectTransform* canvas = MakeRect("Canvas", nullptr, Vector2(0, 0), Vector2(1000, 1000), nullptr);
        for (int i = 0; i < kViews; ++i)
        {
            ::GameObject* viewObject = nullptr;
            RectTransform* viewRect =
                MakeRect("View", canvas, Vector2(10, 10), Vector2(200, 200), &viewObject);
            View view{};
            view.content = MakeRect("Content", viewRect, Vector2(-900, -900), Vector2(2000, 2000), nullptr);
            auto bar = [&](Vector2 at, Vector2 size, RectTransform*& handle)
            {
                ::GameObject* trackObject = nullptr;
                RectTransform* track = MakeRect("Track", canvas, at, size, &trackObject);
                handle = MakeRect("Handle", track, Vector2(0, 0), Vector2(0, 0), nullptr);
                ::MonoBehaviour& native =
                    m_Recording->AddBehaviour(*trackObject, Managed::ClassOf<Scrollbar>(), "", true);
                auto* scrollbar = static_cast<Scrollbar*>(ScriptingWrapperFor(&native));
                scrollbar->set_handleRect(handle);
                return scrollbar;
            };
            Scrollbar* horizontal = bar(Vector2(10, 0), Vector2(200, 10), view.horizontalHandle);
            Scrollbar* vertical = bar(Vector2(210, 10), Vector2(10, 200), view.verticalHandle);
            vertical->set_direction(Scrollbar::Direction::BottomToTop);
            ::MonoBehaviour& native =
                m_Recording->AddBehaviour(*viewObject, Managed::ClassOf<ScrollRect>(), "", true);
            view.scroll = static_cast<ScrollRect*>(ScriptingWrapperFor(&native));
            view.scroll->set_content(view.content);
            view.scroll->set_horizontalScrollbar(horizontal);
            view.scroll->set_verticalScrollbar(vertical);
            view.scroll->m_HasRebuiltLayout = true; // no layout pass is pending
            m_Views.push_back(view);
        }
    }
    // One frame of a sixtieth of a second.
    void Step()
    {
        s_Now += 1.0 / 60.0;
        m_Time->Update();
    }
};

World& TheWorld()
{
    static World* const s_World = new World;
    return *s_World;
}

// Coasting both ways in turn, so the content stays near the middle of its range.
void CoastFrame(World& world, float sign)
{
    world.Step();
    for (View& view : world.m_Views)
    {
        view.scroll->m_Velocity = Vector2(300.0f * sign, 200.0f * sign);
        view.scroll->LateUpdate();
    }
}

void BM_CoastingScrollViews(benchmark::State& state)
{
    World& world = TheWorld();
    float sign = 1.0f;
    for (auto _ : state)
    {
        CoastFrame(world, sign);
        sign = -sign;
    }
    const size_t before = GC_get_total_bytes();
    int handleMoves = 0;
    for (int i = 0; i < 100; ++i)
    {
        const Vector2 handle = world.m_Views[0].horizontalHandle->get_anchorMin();
        CoastFrame(world, sign);
        sign = -sign;
        handleMoves += world.m_Views[0].horizontalHandle->get_anchorMin().x != handle.x ? 1 : 0;
    }
    state.counters["heap_bytes_per_frame"] = double(GC_get_total_bytes() - before) / 100.0;
    // 1 when every frame moves the handles, as the direct writes do.
    state.counters["handle_moves_per_frame"] = double(handleMoves) / 100.0;
}
BENCHMARK(BM_CoastingScrollViews);

// The same writes the frame makes: the content's position and both handles' anchors. The handles
// move back and forth with the content as in the frame (an unchanged anchor is not written at all,
// so constant anchors would leave only the content's write to measure).
void BM_DirectWrites(benchmark::State& state)
{
    World& world = TheWorld();
    float sign = 1.0f;
    for (auto _ : state)
    {
        world.Step();
        for (View& view : world.m_Views)
        {
            const Vector2 at = view.content->get_anchoredPosition();
            view.content->set_anchoredPosition(Vector2(at.x + 5.0f * sign, at.y + 3.3f * sign));
            const float step = 0.01f * sign;
            view.horizontalHandle->set_anchorMin(Vector2(0.4f + step, 0.0f));
            view.horizontalHandle->set_anchorMax(Vector2(0.5f + step, 1.0f));
            view.verticalHandle->set_anchorMin(Vector2(0.0f, 0.4f + step));
            view.verticalHandle->set_anchorMax(Vector2(1.0f, 0.5f + step));
        }
        sign = -sign;
    }
}
BENCHMARK(BM_DirectWrites);
} // namespace ControlsBench

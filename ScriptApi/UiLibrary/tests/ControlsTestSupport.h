#pragma once
// A world for the controls' tests: rects in screen pixels (no camera, so a screen point is the
// world point), an event system with the touch module over recorded touches, a raycaster that
// hits the listed objects whose rect holds the point (first listed on top), the time manager
// over a clock the test steps, and frames that run the behaviours' updates and end-of-frame
// coroutines.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace ControlsTest
{
using namespace UiEventTest;
using UiRect = OrvexEngine::RectTransform;
using OrvexEngine::Vector2;

inline std::vector<OrvexEngine::GameObject*>& HitTargets()
{
    static std::vector<OrvexEngine::GameObject*> targets;
    return targets;
}

// Hits every listed object whose rect holds the point, in list order.
struct RectRaycaster : BaseRaycaster
{
    Ref<OrvexEngine::Camera> get_eventCamera() { return nullptr; }
    void Raycast(PointerEventData* eventData, RaycastResultList* resultAppendList)
    {
        for (OrvexEngine::GameObject* target : HitTargets())
        {
            if (!target->get_activeInHierarchy())
                continue;
            auto* rect = static_cast<UiRect*>(target->get_transform().Get());
            if (!OrvexEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, eventData->position,
                                                                                 nullptr))
                continue;
            RaycastResult result{};
            result.m_GameObject = target;
            result.module = this;
            result.distance = 1.0f;
            result.index = float(resultAppendList->m_Size);
            result.depth = 100 - resultAppendList->m_Size;
            Managed::ListAdd(resultAppendList, &result);
        }
    }
    static void RegisterManagedClass()
    {
        using namespace Managed;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<RectRaycaster>(RecordingScripts::kRecordingImage, "", "ControlsRectRaycaster",
                                    ClassOf<BaseRaycaster>())
            .Method<&RectRaycaster::get_eventCamera>("get_eventCamera", v)
            .Method<&RectRaycaster::Raycast>("Raycast", v)
            .Done();
    }
};

inline double& ClockNow()
{
    static double now = 0.0;
    return now;
}
inline double Clock()
{
    return ClockNow();
}

class ControlsFixture : public TouchTest
{
protected:
    void SetUp() override
    {
        TouchTest::SetUp();
        m_Ui = std::make_unique<UiWorld>();
        ClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&Clock);
        m_Time = static_cast<TimeManager*>(
            ::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        Managed::ClassOf<RectRaycaster>();
        RegisterInputInternalCalls();
        RegisterTimeInternalCalls();
        RegisterUIInternalCalls();
        RegisterCoroutineInternalCalls();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
        OrvexEngine::UI::CanvasUpdateRegistry::get_instance();
        HitTargets().clear();

        ::GameObject& host = m_Ui->Native("EventSystem");
        m_System = m_Ui->Add<EventSystem>(host);
        m_Ui->Add<TouchInputModule>(host);
        m_Ui->Add<RectRaycaster>(m_Ui->Native("Raycaster"));
        Frame(0.02); // the touch module becomes current
    }

    void TearDown() override
    {
        OrvexEngine::Canvas::ForceUpdateCanvases();
        HitTargets().clear();
        EventSystem::set_current(nullptr);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Ui.reset();
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        m_Input.reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
        TouchTest::TearDown();
    }

    // A rect of `size` whose lower-left corner sits at `at` in its parent's rect (screen pixels at
    // the top), pivot at its centre; extra engine components by name.
    UiRect* Rect(const char* name, UiRect* parent, Vector2 at, Vector2 size, const char* component = nullptr)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", component, nullptr);
        m_Made.push_back(made->GetInstanceID());
        auto* rect = static_cast<UiRect*>(ScriptingWrapperFor(&made->GetTransform()));
        m_Natives.push_back({rect, made});
        if (parent != nullptr)
            made->GetTransform().SetParent(&NativeOf(parent)->GetTransform());
        rect->set_anchorMin(Vector2::get_zero());
        rect->set_anchorMax(Vector2::get_zero());
        rect->set_pivot(Vector2(0.5f, 0.5f));
        rect->set_sizeDelta(size);
        if (parent != nullptr)
            rect->set_anchoredPosition(at + size * 0.5f);
        else
            rect->set_localPosition(OrvexEngine::Vector3(at.x + size.x * 0.5f, at.y + size.y * 0.5f, 0.0f));
        return rect;
    }
    ::GameObject* NativeOf(UiRect* rect) const
    {
        for (const auto& [wrapper, gameObject] : m_Natives)
            if (wrapper == rect)
                return gameObject;
        return nullptr;
    }
    template <typename T> T* Add(UiRect* rect, bool enabled = true)
    {
        ::MonoBehaviour& native =
            m_Ui->World().AddBehaviour(*NativeOf(rect), Managed::ClassOf<T>(), "", enabled);
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }
    // The object of `rect` takes pointer hits (later calls lie below earlier ones).
    void Hittable(UiRect* rect) { HitTargets().push_back(UiWorld::Wrap(*NativeOf(rect))); }

    // One player frame `seconds` after the last: the clock, the input step, the behaviours'
    // updates (the event system's among them), late updates and end-of-frame coroutines.
    void Frame(double seconds)
    {
        ClockNow() += seconds;
        m_Time->Update();
        m_Input->ClearFrameInput();
        GetInputEventQueue().Clear();
        UpdateTouchPhases();
        m_Input->ProcessInputWithDeltaTime(float(seconds));
        m_Ui->World().Driver().RunFrame();
        OrvexEngine::Canvas::ForceUpdateCanvases();
    }
    void Frames(int count, double seconds)
    {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }

    // Touches at screen pixels (the view has 2 pixels a point, y down).
    void Press(float x, float y) { Began(0, x * 0.5f, (960.0f - y) * 0.5f); }
    void MoveTo(float x, float y) { Moved(0, x * 0.5f, (960.0f - y) * 0.5f); }
    void Release() { Ended(0); }

    std::unique_ptr<UiWorld> m_Ui;
    TimeManager* m_Time = nullptr;
    ::Object* m_PreviousTime = nullptr;
    std::unique_ptr<InputManager> m_Input;
    ::Object* m_PreviousInput = nullptr;
    EventSystem* m_System = nullptr;
    std::vector<int> m_Made;
    std::vector<std::pair<UiRect*, ::GameObject*>> m_Natives;
};
} // namespace ControlsTest

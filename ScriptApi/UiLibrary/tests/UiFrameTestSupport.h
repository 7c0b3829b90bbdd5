#pragma once
// A fixture for UI tests that run frames: the time manager over a clock the test sets (its real
// time, so the unscaled time too), the input manager fed by the touch table, and the recording
// world's frame (behaviour updates, the event system's among them, then the coroutines).

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoroutineClasses.h"

#include <memory>

namespace UiEventTest
{
inline double& UiFrameClockNow()
{
    static double now = 0.0;
    return now;
}
inline double UiFrameClock()
{
    return UiFrameClockNow();
}

// A world whose frames advance the time manager's clock, the input step and the recording world's
// frame (behaviour updates, the event system's among them, then the coroutines).
class UiFrameTest : public TouchTest
{
protected:
    void SetUp() override
    {
        TouchTest::SetUp();
        // The world first: it sets up the process's classes, the time manager's among them.
        m_Ui = std::make_unique<UiWorld>();
        UiFrameClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&UiFrameClock);
        m_Time = static_cast<TimeManager*>(
            ::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        RegisterInputInternalCalls();
        RegisterTimeInternalCalls();
        RegisterCoroutineInternalCalls();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
        Frame(0.0);
    }

    void TearDown() override
    {
        EventSystem::set_current(nullptr);
        m_Ui.reset();
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        m_Input.reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
        TouchTest::TearDown();
    }

    void Frame(double seconds)
    {
        UiFrameClockNow() += seconds;
        m_Time->Update();
        m_Input->ClearFrameInput();
        GetInputEventQueue().Clear();
        UpdateTouchPhases();
        m_Input->ProcessInputWithDeltaTime(float(seconds));
        m_Ui->World().Driver().RunFrame();
    }

    std::unique_ptr<UiWorld> m_Ui;
    TimeManager* m_Time = nullptr;
    ::Object* m_PreviousTime = nullptr;
    std::unique_ptr<InputManager> m_Input;
    ::Object* m_PreviousInput = nullptr;
};
} // namespace UiEventTest

#pragma once
// A touch source for the touch table's tests: fingers on a 320 x 480 point main view of a 640 x 960
// pixel screen, events as the platform sends them (the event's set holds every finger down plus
// the ones that end in it), and the log's errors captured.

#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IosPlayerGlue/MouseEmulation.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <initializer_list>
#include <string>
#include <vector>

inline std::vector<std::string>& LoggedTouchErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

inline void CaptureTouchErrors(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        LoggedTouchErrors().push_back(message);
}

inline int SwallowConsole(int, const char*, va_list)
{
    return 0;
}

class TouchTest : public ::testing::Test
{
protected:
    static constexpr int kFingerCount = kMaxTouchCount + 2;

    void SetUp() override
    {
        ResetTouchInputForTesting();
        ResetMouseEmulationForTesting();
        GetInputEventQueue().Clear();
        ResetScreenState();
        SetScreenManager(new ScreenManagerIPhone());
        SetScreenSize(640, 960);
        SetTouchMainView(&m_MainView);
        for (UIKit::Touch& finger : m_Fingers)
            finger.m_View = &m_MainView;
        LoggedTouchErrors().clear();
        SetLogCallback(&CaptureTouchErrors, false);
        SetPrintConsoleHook(&SwallowConsole);
        InitTouchTable();
    }

    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        SetPrintConsoleHook(nullptr);
        GetInputEventQueue().Clear();
        SetScreenManager(nullptr);
        ResetScreenState();
        ResetTouchInputForTesting();
    }

    UIKit::Touch& Finger(int index) { return m_Fingers[index]; }

    // One event batch: each change sets its finger's phase (and moves it, for Began, Moved and
    // Ended, to the location given); the clock advances by dt first.
    struct Change
    {
        int finger;
        UIKit::TouchPhase phase;
        float x = 0.0f;
        float y = 0.0f;
    };
    void Send(std::initializer_list<Change> changes, double dt = 0.01)
    {
        m_Clock += dt;
        UIKit::TouchSet touches;
        for (const Change& change : changes)
        {
            UIKit::Touch& touch = m_Fingers[change.finger];
            touch.m_Phase = change.phase;
            touch.m_Timestamp = m_Clock;
            if (change.phase == UIKit::TouchPhase::kBegan)
                touch.m_PreviousLocation = UIKit::Point{change.x, change.y};
            else
                touch.m_PreviousLocation = touch.m_Location;
            if (change.phase != UIKit::TouchPhase::kStationary && change.phase != UIKit::TouchPhase::kCancelled)
                touch.m_Location = UIKit::Point{change.x, change.y};
            touches.Add(&touch);
            m_Down.Add(&touch);
        }
        TouchSlotUpdate(touches, m_Down);
        for (const Change& change : changes)
        {
            if (change.phase == UIKit::TouchPhase::kEnded || change.phase == UIKit::TouchPhase::kCancelled)
                m_Down.Remove(&m_Fingers[change.finger]);
        }
    }
    void Began(int finger, float x, float y) { Send({{finger, UIKit::TouchPhase::kBegan, x, y}}); }
    void Moved(int finger, float x, float y) { Send({{finger, UIKit::TouchPhase::kMoved, x, y}}); }
    void Ended(int finger)
    {
        const UIKit::Point at = m_Fingers[finger].m_Location;
        Send({{finger, UIKit::TouchPhase::kEnded, at.x, at.y}});
    }

    // The frame's touches as the scripts see them.
    std::vector<ScriptTouch> Published()
    {
        std::vector<ScriptTouch> touches;
        for (uint32_t i = 0; i < GetTouchCount(); ++i)
        {
            ScriptTouch touch{};
            EXPECT_TRUE(GetTouch(static_cast<int32_t>(i), touch));
            touches.push_back(touch);
        }
        return touches;
    }

    UIKit::View m_MainView{UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f)};
    UIKit::Touch m_Fingers[kFingerCount];
    UIKit::TouchSet m_Down;
    double m_Clock = 100.0;
};

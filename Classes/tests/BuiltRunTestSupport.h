#pragma once
// The game's run on the built sample, as a player plays it: the data builder writes the sample
// bundle once per test program, a child of the test boots it in its own process (the engine starts
// once per process), loads the level "MainScene" by name as a script would, and steps frames of a
// fixed 60th of a second. Touches go in only through the touch table; every error, assertion and
// exception the engine logs from the level load on is kept for the checks.
//
// A test calls RunInChild with a body that plays the run and returns what it found wrong (empty
// when all holds); the child ends with status 0 and "the built run held" only then.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"

#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace BuiltRun
{
// What the engine logged as an error, an assertion or an exception, one entry per message.
inline std::vector<std::string>& LoggedErrors()
{
    static std::vector<std::string> s_Errors;
    return s_Errors;
}

inline void KeepLoggedError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError || logType == kLogTypeAssert || logType == kLogTypeException)
        LoggedErrors().push_back(message);
}

// The logged errors, one per line after a heading; empty when there were none.
inline std::string LoggedErrorsText()
{
    if (LoggedErrors().empty())
        return {};
    std::string text = std::to_string(LoggedErrors().size()) + " errors logged:\n";
    for (const std::string& error : LoggedErrors())
        text += "  " + error + "\n";
    return text;
}

// Frames of the run: each a 60th of a second on the boot's clock, each one player frame (the shell
// drives every refresh at the target rate of 60). False, with the reason in `problems`, when the
// shell drove another number of frames.
inline bool StepFrames(int count, std::string& problems)
{
    const long before = GetDrivenFrameCount();
    for (int i = 0; i < count; ++i)
        StepInProcessBootFrame();
    const long driven = GetDrivenFrameCount() - before;
    if (driven == count)
        return true;
    problems += "the shell drove " + std::to_string(driven) + " frames of " + std::to_string(count) + "\n";
    return false;
}

// Loads the level of that name as a script's single load does and steps frames until it is the
// loaded level and its Start has run (at most a second). False, with the reason, otherwise.
inline bool LoadLevelAndStart(const char* name, std::string& problems)
{
    LoadLevelOperation* operation = LoadLevelAsync(name, -1, false, true);
    if (operation == nullptr)
    {
        problems += std::string("the level \"") + name + "\" is not in the build\n";
        return false;
    }
    operation->Release();
    for (int frame = 0; frame < 60; ++frame)
    {
        if (!StepFrames(1, problems))
            return false;
        if (GetLoadedLevelName() == name)
            return StepFrames(1, problems); // the level's Start
    }
    problems += std::string("the level \"") + name + "\" did not load within 60 frames; the loaded one is \"" +
                GetLoadedLevelName() + "\"\n";
    return false;
}

// One finger of the touch table, measured in the main view's points (origin top left).
class Finger
{
public:
    // Puts the finger down at the view's centre; false when the boot has no touch view.
    bool Down()
    {
        UIKit::View* view = GetTouchMainView();
        if (view == nullptr || view->Bounds().size.width <= 0.0f)
            return false;
        const UIKit::Rect bounds = view->Bounds();
        m_Touch.m_View = view;
        m_Touch.m_Location = UIKit::Point{bounds.size.width * 0.5f, bounds.size.height * 0.5f};
        m_Touch.m_PreviousLocation = m_Touch.m_Location;
        Send(UIKit::TouchPhase::kBegan);
        return true;
    }
    // Moves the finger by (dx, dy) screen pixels (x to the right, y up).
    void MoveByPixels(float dx, float dy)
    {
        const float scale = m_Touch.m_View->ContentScaleFactor();
        m_Touch.m_PreviousLocation = m_Touch.m_Location;
        m_Touch.m_Location = UIKit::Point{m_Touch.m_Location.x + dx / scale, m_Touch.m_Location.y - dy / scale};
        Send(UIKit::TouchPhase::kMoved);
    }
    void Up()
    {
        m_Touch.m_PreviousLocation = m_Touch.m_Location;
        Send(UIKit::TouchPhase::kEnded);
    }

private:
    void Send(UIKit::TouchPhase phase)
    {
        m_Touch.m_Phase = phase;
        m_Touch.m_Timestamp = InProcessBootClock();
        UIKit::TouchSet touches;
        touches.Add(&m_Touch);
        TouchSlotUpdate(touches, touches);
    }

    UIKit::Touch m_Touch;
};

// A swipe through the touch table: down at the screen's centre, a frame, moved by (dx, dy)
// pixels, a frame, lifted, a frame. False, with the reason, when there is no touch view.
inline bool Swipe(float dx, float dy, std::string& problems)
{
    Finger finger;
    if (!finger.Down())
    {
        problems += "no touch view to swipe on\n";
        return false;
    }
    if (!StepFrames(1, problems))
        return false;
    finger.MoveByPixels(dx, dy);
    if (!StepFrames(1, problems))
        return false;
    finger.Up();
    return StepFrames(1, problems);
}

// The run's objects once "MainScene" has started: null members when the level lacks them.
struct RunObjects
{
    cGameManager* game = nullptr;
    cCharacterController* controller = nullptr;
    GameObject* player = nullptr;
    cSaveDataComponent_Stats* stats = nullptr;
};

inline RunObjects FindRunObjects(std::string& problems)
{
    RunObjects run;
    run.game = cGameManager::GetInstance();
    run.player = FindBootGameObject("Player");
    run.controller = run.game != nullptr ? run.game->GetCharacterController() : nullptr;
    run.stats = cSaveDataComponent_Stats::s_Instance;
    if (run.game == nullptr)
        problems += "no game manager instance after the level's Start\n";
    if (run.player == nullptr)
        problems += "no \"Player\" in the level\n";
    if (run.controller == nullptr)
        problems += "the game manager has no character controller\n";
    if (run.stats == nullptr)
        problems += "no statistics component\n";
    return run;
}

inline Vector3f PositionOf(GameObject& object)
{
    return object.GetComponent<Transform>().GetPosition();
}

inline Vector3f EulerAnglesOf(GameObject& object)
{
    return object.GetComponent<Transform>().GetLocalEulerAngles();
}

class BuiltRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A child executes this program again: it takes the bundle its parent built.
        if (const char* inherited = std::getenv(kInheritedBundleVariable))
        {
            s_Bundle = inherited;
            return;
        }
        if (!s_Bundle.empty() || !s_BuildProblem.empty())
            return;
        s_Root = std::filesystem::temp_directory_path() / ("orvex_built_run_" + std::to_string(getpid()));
        std::filesystem::remove_all(s_Root);
        std::filesystem::create_directories(s_Root);
        const std::filesystem::path bundle = s_Root / "sample";
        const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, bundle);
        if (built.status != 0)
        {
            s_BuildProblem = "the data builder failed:\n" + built.output;
            return;
        }
        s_Bundle = bundle;
        setenv(kInheritedBundleVariable, s_Bundle.c_str(), 1);
        // The bundle serves every suite of the program; its folder goes when the program ends.
        std::atexit(+[] { std::filesystem::remove_all(s_Root); });
    }

    void SetUp() override { ASSERT_TRUE(s_BuildProblem.empty()) << s_BuildProblem; }

    // Boots the bundle in a child on the fixed clock, steps three frames of the first scene, loads
    // "MainScene" and runs `body` on it; the child's problems (the body's, then the logged errors
    // and the console) fail the test.
    static void RunInChild(std::string (*body)())
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(BootLoadAndRun(body), testing::ExitedWithCode(0), "the built run held");
    }

    [[noreturn]] static void BootLoadAndRun(std::string (*body)())
    {
        TimeManager::SetRealTimeFunction(&InProcessBootNow);
        StartInProcessBoot(s_Bundle);
        std::string problems;
        if (StepFrames(3, problems))
        {
            // Once the first scene's probe has put in its own log handler (the level load destroys
            // the probe with the first scene).
            SetLogCallback(&KeepLoggedError, false);
            if (LoadLevelAndStart("MainScene", problems))
                problems += body();
        }
        problems += LoggedErrorsText();
        if (!problems.empty())
            problems += "the console:\n" + InProcessBootConsole();
        std::fprintf(stderr, "%s", problems.empty() ? "the built run held\n" : problems.c_str());
        std::fflush(stderr);
        std::_Exit(problems.empty() ? 0 : 1);
    }

    static constexpr const char* kInheritedBundleVariable = "ORVEX_BUILT_RUN_TEST_BUNDLE";
    static inline std::filesystem::path s_Root;
    static inline std::filesystem::path s_Bundle;
    static inline std::string s_BuildProblem;
};
} // namespace BuiltRun

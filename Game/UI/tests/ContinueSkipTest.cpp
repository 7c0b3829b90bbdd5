// The continue screen's tap-to-skip area with the continue countdown, fed by the touch table of a
// 640 x 960 pixel screen: an orthographic UI camera shows the world's x -320..320 and y -480..480
// across the screen, the skip area is 600 x 800 around the centre and the continue buttons sit at
// its bottom. A finger that comes down inside the area and off the shown continue button takes a
// second off the (ten-second) countdown once the bar is below 70 %; the button itself, taps outside the area, a
// finger held or moved, and a screen without a shown button never skip.
#include "ScriptApi/UiLibrary/tests/UiFrameTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/UI/RunScreenHelpers.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ContinueSkipTest : public UiEventTest::UiFrameTest
{
protected:
    void SetUp() override
    {
        UiEventTest::UiFrameTest::SetUp();
        RegisterGameClasses();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(), {kGameAssemblyFileName});
        RegisterCameraInternalCalls();
        RegisterUIInternalCalls();
        ::GameObject* cameraObject = Made("UI Camera", "Transform", "Camera");
        m_Camera = cameraObject->QueryComponent<::Camera>();
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(480.0f);
        m_Camera->SetNear(0.1f);
        m_Camera->SetFar(100.0f);
        cameraObject->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));

        ::GameObject* screen = Rect("Skip Area", Vector2f(0.0f, 0.0f), Vector2f(600.0f, 800.0f));
        m_OneButton = Rect("Continue One", Vector2f(0.0f, -300.0f), Vector2f(200.0f, 100.0f));
        m_TwoButton = Rect("Continue Two", Vector2f(-150.0f, -300.0f), Vector2f(200.0f, 100.0f));
        m_TwoButton->Deactivate();

        ::GameObject& countdownObject = m_Ui->Native("Countdown", nullptr, false);
        m_Countdown = m_Ui->Add<cCountdownTimer>(countdownObject);
        m_Skip = m_Ui->Add<cContinueSkip>(*screen);
        m_Skip->m_ContinueButtonRectTransform_OneButton = RectOf(*m_OneButton);
        m_Skip->m_ContinueButtonRectTransform_TwoButton = RectOf(*m_TwoButton);
        m_Skip->m_CountdownTimerComponent = m_Countdown;
        m_Skip->m_UICamera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(m_Camera));
        // Long enough for several skips; without a bar its fill is the time left.
        m_Countdown->m_StartingNumber = 10;
        countdownObject.Activate();
        Frame(0.02); // the skip area's Start takes its own rectangle
        ASSERT_TRUE(m_Skip->m_ScreenRectTransform);
    }

    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        UiEventTest::UiFrameTest::TearDown();
    }

    ::GameObject* Made(const char* name, const char* first, const char* second = nullptr)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, first, second, nullptr);
        m_Made.push_back(made->GetInstanceID());
        return made;
    }
    // A rectangle of that size centred on (x, y) in the camera's plane z = 0.
    ::GameObject* Rect(const char* name, Vector2f centre, Vector2f size)
    {
        ::GameObject* made = Made(name, "RectTransform");
        RectTransform* rect = CastToRectTransform(made->QueryTransform());
        rect->SetSizeDelta(size);
        rect->SetPosition(Vector3f(centre.x, centre.y, 0.0f));
        return made;
    }
    static OrvexEngine::RectTransform* RectOf(::GameObject& object)
    {
        return static_cast<OrvexEngine::RectTransform*>(ScriptingWrapperFor(object.QueryTransform()));
    }

    // The seconds the countdown loses to a finger put down at world (x, y) and lifted a frame
    // later, beside the frames' own time.
    float SkippedByTap(float x, float y)
    {
        const Vector3f onScreen = m_Camera->WorldToScreenPoint(Vector3f(x, y, 0.0f));
        const float before = m_Countdown->m_Timer;
        Began(0, onScreen.x / 2.0f, 480.0f - onScreen.y / 2.0f);
        Frame(0.02);
        Ended(0);
        Frame(0.02);
        return before - 0.04f - m_Countdown->m_Timer;
    }
    // Frames until the bar is below 70 % (3 s gone of the 10).
    void RunPastTheFullBar()
    {
        while (m_Countdown->m_Timer / 10.0f * 100.0f >= 70.0f)
            Frame(0.02);
    }

    ::Camera* m_Camera = nullptr;
    ::GameObject* m_OneButton = nullptr;
    ::GameObject* m_TwoButton = nullptr;
    cCountdownTimer* m_Countdown = nullptr;
    cContinueSkip* m_Skip = nullptr;
    std::vector<int32_t> m_Made;
};

TEST_F(ContinueSkipTest, ATapOffTheContinueButtonSkipsASecondOnceTheBarIsBelowSeventyPercent)
{
    EXPECT_NEAR(SkippedByTap(0.0f, 200.0f), 0.0f, 1e-4f) << "the bar is still full";
    RunPastTheFullBar();
    struct TapCase
    {
        const char* where;
        float x, y;
        float skipped;
    };
    const TapCase cases[] = {
        {"on the continue button", 0.0f, -300.0f, 0.0f},
        {"above the screen's area", 0.0f, 450.0f, 0.0f},
        {"left of the screen's area", -310.0f, 0.0f, 0.0f},
        {"inside the area beside the button", 150.0f, -300.0f, 1.0f},
        {"inside the area at its top", 0.0f, 350.0f, 1.0f},
    };
    for (const TapCase& c : cases)
    {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(SkippedByTap(c.x, c.y), c.skipped, 1e-4f);
    }
}

TEST_F(ContinueSkipTest, OnlyTheFingersFirstFrameSkips)
{
    RunPastTheFullBar();
    const Vector3f onScreen = m_Camera->WorldToScreenPoint(Vector3f(0.0f, 200.0f, 0.0f));
    const float before = m_Countdown->m_Timer;
    Began(0, onScreen.x / 2.0f, 480.0f - onScreen.y / 2.0f);
    Frame(0.02);
    Moved(0, onScreen.x / 2.0f + 20.0f, 480.0f - onScreen.y / 2.0f);
    Frame(0.02);
    Frame(0.02); // held still
    Ended(0);
    Frame(0.02);
    EXPECT_NEAR(before - 0.08f - m_Countdown->m_Timer, 1.0f, 1e-4f);
}

TEST_F(ContinueSkipTest, TheTwoButtonLayoutsButtonIsTheOneSparedAndWithoutAShownButtonNothingSkips)
{
    RunPastTheFullBar();
    m_OneButton->Deactivate();
    m_TwoButton->Activate();
    EXPECT_NEAR(SkippedByTap(-150.0f, -300.0f), 0.0f, 1e-4f) << "the shown button";
    EXPECT_NEAR(SkippedByTap(0.0f, -300.0f), 1.0f, 1e-4f) << "where the hidden one-button layout's button was";
    m_TwoButton->Deactivate();
    EXPECT_NEAR(SkippedByTap(0.0f, 200.0f), 0.0f, 1e-4f) << "no continue button is shown";
}
} // namespace

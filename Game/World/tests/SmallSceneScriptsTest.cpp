// The small scene scripts: the timed deactivation by frames, the low-end trimming, the numbered
// screenshots (the capture call stood in), the swipe sound and the crash-reporting check whose
// button exception is caught and logged by the engine's call while the frame goes on.
#include "Game/World/tests/WorldTestSupport.h"

#include "Game/World/AudioManager.h"
#include "Game/World/SmallSceneScripts.h"
#include "ScriptApi/CrashReporting.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/InternalCallSlot.h"

#include <cstring>

namespace UITest
{
namespace
{
std::vector<std::pair<std::string, int32_t>>& SmallScriptsCaptures()
{
    static std::vector<std::pair<std::string, int32_t>> captures;
    return captures;
}
void SmallScriptsCapture(ScriptingStringPtr name, int32_t superSize)
{
    SmallScriptsCaptures().push_back(
        {Managed::StringToUTF8(static_cast<Managed::StringObject*>(name)), superSize});
}
} // namespace

class SmallSceneScriptsTest : public WorldScriptTest
{
protected:
    void TearDown() override
    {
        if (m_CaptureSlot != nullptr)
            m_CaptureSlot->Exchange(m_SavedCapture);
        WorldScriptTest::TearDown();
    }
    void StandInCapture()
    {
        InternalCallSlotBase* slot = InternalCallSlotBase::First();
        while (slot != nullptr &&
               std::strcmp(slot->GetText(),
                           "OrvexEngine.Application::CaptureScreenshot(System.String,System.Int32)") != 0)
            slot = slot->Next();
        ASSERT_NE(slot, nullptr);
        m_CaptureSlot = slot;
        m_SavedCapture = slot->Exchange(reinterpret_cast<InternalCallFunction>(&SmallScriptsCapture));
        SmallScriptsCaptures().clear();
    }
    // A frame of `seconds`: the clock, then the scripts' Update.
    void TimedFrame(double seconds)
    {
        Step(seconds);
        Frame();
    }

    InternalCallSlotBase* m_CaptureSlot = nullptr;
    InternalCallFunction m_SavedCapture = nullptr;
};

TEST_F(SmallSceneScriptsTest, TheAutoDisableLivesItsLifetimeAfterEachActivation)
{
    struct Case
    {
        float lifeTime;
        double frame;
        int framesActive; // frames whose Update leaves the object active
    };
    // Lifetime 0: off in the first frame; 0.5 in frames of 0.25: the timer is exactly 0 after two
    // frames, which waits one more.
    for (const Case& c : {Case{0.0f, 0.25, 0}, Case{0.5f, 0.25, 2}, Case{0.3f, 0.25, 1}})
    {
        ::GameObject& object = Made("Flash");
        object.Deactivate();
        cDelayedAutoDisable* disable = Add<cDelayedAutoDisable>(object);
        disable->m_fLifeTime = c.lifeTime;
        for (int activation = 0; activation < 2; ++activation)
        {
            object.Activate();
            EXPECT_EQ(disable->m_fTimer, c.lifeTime) << "set at each activation";
            int active = 0;
            while (object.IsActive() && active < 10)
            {
                TimedFrame(c.frame);
                if (object.IsActive())
                    ++active;
            }
            EXPECT_EQ(active, c.framesActive) << "lifetime " << c.lifeTime << ", activation " << activation;
            EXPECT_FALSE(object.IsActive());
        }
    }
}

TEST_F(SmallSceneScriptsTest, LowEndDevicesLoseTheObjectOthersOnlyTheComponent)
{
    MakeRun(eEnvironment::JUNGLE, 10.0f, 10.0f);
    for (bool low : {true, false})
    {
        m_Game->m_bLowQuality = low;
        ::GameObject& object = Made(low ? "Low" : "High");
        object.Deactivate();
        cDisableObjectForLowEndDevices* trim = Add<cDisableObjectForLowEndDevices>(object);
        Ref<cDisableObjectForLowEndDevices> held = trim;
        object.Activate();
        Frame(); // a destroy lands at the end of the frame
        EXPECT_EQ(object.IsActive(), !low) << low;
        EXPECT_EQ(bool(held), low) << (low ? "the component stays on the inactive object"
                                           : "the component is gone");
    }
}

TEST_F(SmallSceneScriptsTest, ScreenshotsOfOneNameAreNumberedOnFromZero)
{
    StandInCapture();
    Screenshot::m_ScreenShotCount = 0;
    Screenshot::TakeScreenshot(Str("shot"), 1);
    Screenshot::TakeScreenshot(Str("shot"), 2);
    Screenshot::TakeScreenshot(Str("other"), 1);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"shot0.png", 1}, {"shot1.png", 2}, {"other2.png", 1}};
    EXPECT_EQ(SmallScriptsCaptures(), expected);
    EXPECT_EQ(Screenshot::m_ScreenShotCount, 3);
    Screenshot::m_ScreenShotCount = 0;
}

TEST_F(SmallSceneScriptsTest, TheSwipeEventPlaysTheSwipeSoundThroughTheGamesAudioManager)
{
    ::GameObject& object = Made("Swipe");
    cLegacyAnimationHelper* helper = Add<cLegacyAnimationHelper>(object);
    helper->PlaySwipeSound(); // no game manager: nothing
    MakeRun(eEnvironment::JUNGLE, 10.0f, 10.0f);
    cAudioManager* audio = Add<cAudioManager>(m_Ui->Native("Audio", nullptr, false));
    m_Game->RegisterAudioManager(audio);
    helper->PlaySwipeSound();
    EXPECT_EQ(audio->m_SoundsPlayed, 1);
    EXPECT_EQ(audio->m_LastSound, static_cast<int32_t>(UI_MENU_SWIPE));
    EXPECT_TRUE(audio->m_LastSoundAllowedDuplicates);
    EXPECT_EQ(audio->m_LastSoundDelay, cAudioManager::kNoDelay);
}

TEST_F(SmallSceneScriptsTest, TheCrashButtonsExceptionIsLoggedAndTheFrameGoesOn)
{
    using OrvexEngine::CrashLog::CrashReporting;
    const int inits = CrashReporting::s_InitCalls;
    ::GameObject& object = Made("Crash");
    object.Deactivate();
    Add<ThrowMeAnException>(object);
    ::GameObject& after = Made("After");
    after.Deactivate();
    cDelayedAutoDisable* later = Add<cDelayedAutoDisable>(after);
    later->m_fLifeTime = 0.0f;
    object.Activate();
    after.Activate();
    EXPECT_EQ(CrashReporting::s_InitCalls, inits + 1);
    EXPECT_EQ(CrashReporting::s_ProjectId, "1");
    EXPECT_EQ(CrashReporting::s_BuildVersion, "");
    EXPECT_EQ(CrashReporting::s_LoggerName, "");

    // The first Init of the process hooks the application's log, which takes the engine's one log
    // slot from the fixture's capture: capture again for the button's message.
    RecordingScripts::LogCapture capture;

    // The button's call goes through the engine's invocation, which catches and logs.
    UiEventTest::UiWorld::Wrap(object)->SendMessage(Str("CrashForMe"));
    bool logged = false;
    std::string heard;
    for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
    {
        heard += std::to_string(e.type) + ": " + e.message + "\n";
        if (e.type == kLogTypeException && e.message.find("Button press exception") != std::string::npos)
            logged = true;
    }
    EXPECT_TRUE(logged) << heard;
    TimedFrame(0.02);
    EXPECT_FALSE(after.IsActive()) << "the next frame ran its scripts";
}
} // namespace UITest

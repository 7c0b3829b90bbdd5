#include "Runtime/Audio/tests/AudioManagerTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"

namespace
{
// The handler is static and has no fixture to write to, so its record and its switch live at file
// level.
std::vector<bool> s_NoticeFlags;
bool s_NoticeAsksForReload = false;

// The engine assembly's AudioSettings as far as the notice needs it.
struct AudioSettingsScript : Managed::ObjectHeader
{
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
    {
        s_NoticeFlags.push_back(deviceWasChanged);
        // Reloading from inside the handler raises another notice, this time with the flag false.
        if (s_NoticeAsksForReload)
            GetAudioManager().ReloadFMOD();
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<AudioSettingsScript>("OrvexEngine.dll", "OrvexEngine", "AudioSettings")
            .Method<&AudioSettingsScript::InvokeOnAudioConfigurationChanged>("InvokeOnAudioConfigurationChanged")
            .Done();
    }
};
} // namespace

class AudioConfigurationNoticeTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        // Asks for the class before audio starts, so that the handler is there when a notice is
        // sent.
        Managed::ClassOf<AudioSettingsScript>();
        s_NoticeFlags.clear();
        s_NoticeAsksForReload = false;
        m_Manager->AfterLoad(0);
        ASSERT_TRUE(m_Manager->IsAudioUp());
        TakeMessages();
    }
    void TearDown() override
    {
        // Switched off first, so that a notice during teardown cannot start a reload.
        s_NoticeAsksForReload = false;
        AudioManagerFixture::TearDown();
    }
};

TEST_F(AudioConfigurationNoticeTest, ADeviceChangeIsNoticedOnceWithItsFlag)
{
    AudioKitControl::SignalDeviceListChanged(m_Manager->GetFMODSystem());
    m_Manager->Update();
    // The first Update uses up the signal; this one must add no second flag.
    m_Manager->Update();
    EXPECT_EQ(s_NoticeFlags, (std::vector<bool>{true}));
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(AudioConfigurationNoticeTest, AHandlerThatReloadsRunsTwiceAndTheThirdNestingLogs)
{
    s_NoticeAsksForReload = true;
    AudioKitControl::SignalDeviceListChanged(m_Manager->GetFMODSystem());
    m_Manager->Update();
    // Update calls the handler with true, its reload calls it again with false, and the reload
    // inside that is stopped with a message. Hence two flags and one message.
    EXPECT_EQ(s_NoticeFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(TakeMessages(),
              (std::vector<std::string>{"It appears that OnAudioConfigurationChanged is being called recursively and "
                                        "therefore the calls have been aborted after two recursions. Use the "
                                        "deviceWasChanged argument to only call AudioSettings.SetConfiguration in "
                                        "response to device changes."}));
    EXPECT_TRUE(m_Manager->IsAudioUp());
}

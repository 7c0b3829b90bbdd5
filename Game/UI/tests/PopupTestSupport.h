#pragma once
// The popup tests' world, on the page framework's: a popup canvas ("Popups", with a Canvas) whose
// direct children are the popups, the popup manager on it, an optional background under the
// popups, and cTestPopup, a plain popup class that counts its calls and can refuse to open. The
// legacy clips are the page tests' "PageIn"/"PageOut" (kClipLength); the game manager's audio
// manager records the sounds. Frames advance the time manager's clock by m_FrameSeconds (1/30 s
// unless a test sets it), so the scripts' deltaTime is exact.

#include "Game/UI/tests/UITestSupport.h"
#include "Game/UI/tests/PopupStaticsTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/UI/PopupBackground.h"
#include "Game/UI/PopupBase.h"
#include "Game/UI/PopupManager.h"
#include "Game/World/AudioManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"

namespace UITest
{
inline double& PopupClockNow()
{
    static double now = 0.0;
    return now;
}
inline double PopupClock()
{
    return PopupClockNow();
}

// A popup that counts its opens, closes, clean-ups and frames, and refuses to open while
// m_Refuse is set.
struct cTestPopup : cPopupBase
{
    bool m_Refuse = false;
    int32_t m_Opens = 0;
    int32_t m_Closes = 0;
    int32_t m_Cleanups = 0;
    int32_t m_PopupFrames = 0;

    bool SetupPopupOverride() { return true; }
    bool OpenPopupOverride(bool immediate)
    {
        if (m_Refuse)
            return false;
        ++m_Opens;
        return OpenPopupSlot(immediate);
    }
    void ClosePopupOverride(bool immediate)
    {
        ++m_Closes;
        ClosePopupSlot(immediate);
    }
    void CleanupOverride() { ++m_Cleanups; }
    void UpdatePopupOverride() { ++m_PopupFrames; }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        using T = cTestPopup;
        ClassBuilder<T>(kGameAssemblyFileName, "", "cTestPopup", cPopupBase::Class())
            .Field("m_Refuse", &T::m_Refuse)
            .Method<&T::SetupPopupOverride>("SetupPopup", kPopupVirtual)
            .Method<&T::OpenPopupOverride>("OpenPopup", kPopupVirtual)
            .Method<&T::ClosePopupOverride>("ClosePopup", kPopupVirtual)
            .Method<&T::CleanupOverride>("Cleanup", kPopupVirtual)
            .Method<&T::UpdatePopupOverride>("UpdatePopup", kPopupVirtual)
            .Done();
    }
};

class PopupTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        PopupClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&PopupClock);
        m_Time = static_cast<TimeManager*>(::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        RegisterTimeInternalCalls();
        // The menu character draws its fidgets and loads its models.
        RegisterRandomInternalCalls();
        RegisterResourcesInternalCalls();
        m_Time->Update();
        Managed::ClassOf<cTestPopup>();
        ResetPopupStatics();
        ::GameObject* root = CreateGameObject("Popups", 1, 0, "RectTransform", "Canvas", nullptr);
        m_Made.push_back(root->GetInstanceID());
        m_Root = root;
        ::GameObject& gameObject = Made("Game");
        m_Game = Add<cGameManager>(gameObject);
        m_Audio = Add<cAudioManager>(gameObject);
        m_Game->m_AudioManager = m_Audio;
        cGameManager::s_Instance = m_Game;
    }

    void TearDown() override
    {
        ResetPopupStatics(); // the popups' OnDisable finds no manager while the world goes
        UIPageTest::TearDown();
        ResetPopupStatics();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
    }

    // Frames of m_FrameSeconds: the time manager's step, then the scripts and the clips.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            PopupClockNow() += m_FrameSeconds;
            m_Time->Update();
            UIPageTest::Frame(1);
        }
    }

    static void ResetPopupStatics() { UITest::ResetPopupStatics(); }

    // The manager on the popup canvas; with a background (animated: the two clips, named as its
    // in and out clips) as the canvas's first child.
    cPopupManager* MakePopupManager(bool background = false, bool animatedBackground = false)
    {
        cPopupManager* manager = Add<cPopupManager>(*m_Root);
        manager->m_PopupsAttachedTo = UiEventTest::UiWorld::Wrap(*m_Root)->get_transform();
        if (background)
        {
            ::GameObject& object = Made("PopupBackground", m_Root, animatedBackground);
            m_Background = Add<cPopupBackground>(object);
            m_Background->m_AnimationInName = Str("PageIn");
            m_Background->m_AnimationOutName = Str("PageOut");
            manager->m_PopupBackground = m_Background;
        }
        return manager;
    }

    cTestPopup* MakePopup(const char* name, bool animated = false, bool showOverOthers = false, bool allowMultiple = true)
    {
        ::GameObject& object = Made(name, m_Root, animated);
        cTestPopup* popup = Add<cTestPopup>(object);
        popup->m_OpenAnimationName = Str("PageIn");
        popup->m_CloseAnimationName = Str("PageOut");
        popup->m_ShowOverOtherPopups = showOverOthers;
        popup->m_AllowMultipleQueueItems = allowMultiple;
        return popup;
    }

    // Scheduling on and the popups registered now (the delay is covered by its own test).
    static void Initialise(cPopupManager* manager)
    {
        manager->AllowPopupsToBeScheduled(true);
        manager->InitialisePopups();
    }

    static std::vector<std::string> NamesOf(Managed::List<Managed::StringObject*>* list)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list->m_Size; ++i)
            names.push_back(Utf8(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, i))));
        return names;
    }
    static std::vector<std::string> Logs() { return RecordingScripts::LogCapture::Messages(kLogTypeLog); }

    double m_FrameSeconds = 1.0 / 30.0;
    TimeManager* m_Time = nullptr;
    ::Object* m_PreviousTime = nullptr;
    ::GameObject* m_Root = nullptr;
    cPopupBackground* m_Background = nullptr;
    cGameManager* m_Game = nullptr;
    cAudioManager* m_Audio = nullptr;
};
} // namespace UITest

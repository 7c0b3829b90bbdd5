/*
 * Fixes the clock, time zone, preferences and singletons so that date-driven progression code
 * gives the same result on each run. Time flows from NowSeconds through NowTicks into the
 * runtime's clock hook, so a test moves time by assigning to NowSeconds. Free gifts and saves
 * arrive through static events and are kept in function-local statics, which captureless handlers
 * can reach. SetUp clears the statics before it installs instances and handlers, and TearDown
 * clears them again before the base fixture is taken down. Derived fixtures therefore call the
 * base SetUp first and the base TearDown last.
 */
#pragma once
// The daily challenge's, the weekly tournament's and daily play's tests' world, on the economy
// tests': the game's catalogue in a started store with its manager (ready, not syncing), the
// player record, the briefcase, notification, mission and achievement managers, saves counted (the
// save manager has no components), gifts written down from the store's free-gift event, player
// preferences in a folder of the test's own, the local clock fixed (TZ two hours east of UTC,
// the current time a test setting). Components on game objects are woken as a scene wakes them.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Progression/WeeklyTournament.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/UI/NotificationManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace DailyProgressionTests
{
// UTC seconds since 1970 the clock answers.
inline int64_t& NowSeconds()
{
    // A static inside an inline function is one object for the whole program, so the test and the
    // clock hook see the same value.
    static int64_t s_Now = 0;
    return s_Now;
}
inline int64_t NowTicks()
{
    // Whole seconds are scaled to ticks and moved from the 1970 epoch to the runtime's own origin.
    return Managed::DateTime::kUnixEpochTicks + NowSeconds() * Managed::DateTime::kTicksPerSecond;
}
inline std::vector<std::string>& Gifts()
{
    // One string per gift, in order of arrival: item id, amount and reason, as in "currency_gems
    // 500 Daily Play".
    static std::vector<std::string> s_Gifts;
    return s_Gifts;
}
inline int& Saves()
{
    static int s_Saves = 0;
    return s_Saves;
}

// 2026-03-10 16:30:15 UTC: 18:30:15 local, two hours east.
constexpr int64_t kTuesdayAfternoon = 1773160215;
// 64800 + 1800 + 15 = 66615 seconds since local midnight.
constexpr int64_t kLocalTimeOfDay = 18 * 3600 + 30 * 60 + 15;
// 1773160215 - 66615 = 1773093600, which is 22:00 UTC on 9 March and 00:00 on 10 March in the
// test's zone.
constexpr int64_t kLastLocalMidnight = kTuesdayAfternoon - kLocalTimeOfDay;
} // namespace DailyProgressionTests

class DailyProgressionTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        using namespace DailyProgressionTests;
        // The value is copied into m_Zone before setenv, which may invalidate the pointer getenv
        // returned. m_HadZone tells an unset variable from one set to an empty string.
        const char* zone = std::getenv("TZ");
        m_HadZone = zone != nullptr;
        m_Zone = zone != nullptr ? zone : "";
        // POSIX zone strings count westward, so "XYZ-2" lies two hours ahead of UTC. The last
        // argument lets it replace an existing value.
        setenv("TZ", "XYZ-2", 1);
        // Makes the C library read the changed TZ.
        tzset();
        NowSeconds() = kTuesdayAfternoon;
        Managed::SetUtcNowTicksHook(&NowTicks);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-daily-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        RegisterDeviceServicesInternalCalls();
        RegisterRandomInternalCalls();
        RegisterDebugInternalCalls();

        StartQuilStore();
        MonoManager* mono = GetMonoManagerPtr();
        ASSERT_NE(mono, nullptr);
        ScriptComponentTest::ListImages(*mono, {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        // Has to come before the assignments and Add calls below, because it nulls those instances
        // and clears both events that SetUp listens to.
        ResetDailyStatics();
        m_Store = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        m_Store->m_KestroInitialised = true;
        // The lambda captures nothing and is added with a null target, so it writes through
        // Gifts() instead of a fixture member.
        Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Add(
            nullptr, [](Managed::ObjectHeader*, Managed::StringObject* id, int32_t amount, Managed::StringObject* why) {
                Gifts().push_back(T(id) + " " + std::to_string(amount) + " " + T(why));
            });
        m_Player = New<cSaveDataComponent_Player>();
        // New constructs the object without a game object, so no scene wakes it and Awake is
        // called by hand.
        m_Player->Awake();
        UseStats();
        m_Saves = New<cSaveDataManager>();
        m_Saves->m_RegistrationComplete = m_Saves->m_KeysChecked = m_Saves->m_KeysValid = true;
        cSaveDataManager::m_Instance = m_Saves;
        cSaveDataManager::OnGameDataSaved.Add(nullptr, [](Managed::ObjectHeader*) { ++Saves(); });
        m_Boxes = New<cMysteryBoxManager>();
        cMysteryBoxManager::s_Instance = m_Boxes;
        SetLogMessageHook(&StoreKitScriptTests::RecordLine);
        // Drops lines logged during the setup, so that Logged and Errors see what the test itself
        // caused.
        Lines().clear();
    }

    void TearDown() override
    {
        // The static pointers are dropped before the base class takes its world down, so they do
        // not outlast the objects they name.
        ResetDailyStatics();
        EconomyTest::TearDown();
        SetPreferencesStore(nullptr);
        // Unregistered before m_Defaults is destroyed, since the standard defaults hold a raw
        // pointer to it. The folder is removed after both.
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        const std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
        Managed::SetUtcNowTicksHook(nullptr);
        // Puts back the earlier zone, or removes the variable if there was none, so later tests in
        // the process do not inherit this one.
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Used by both SetUp and TearDown. Pointers are set to null without destroying what they
    // named. A singleton or event added to this world needs its line here, or it carries over into
    // the next test.
    static void ResetDailyStatics()
    {
        cDailyChallengeManager::s_Instance = nullptr;
        cDailyChallengeManager::OnLettersCompleted.Clear();
        cDailyChallengeManager::OnLetterCollected.Clear();
        cDailyChallengeManager::OnWordChanged.Clear();
        cWeeklyTournamentManager::m_Instance = nullptr;
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataManager::OnGameDataSaved.Clear();
        cSaveDataComponent_Player::s_Instance = nullptr;
        cMysteryBoxManager::s_Instance = nullptr;
        cNotificationManager::m_sInstance = nullptr;
        cFacebookManager::OnManualFBLoginCall.Clear();
        cMissionManager::m_sInstance = nullptr;
        cAchievementManager::m_sInstance = nullptr;
        cGameManager::s_Instance = nullptr;
        cSocialPlayerManager::s_Instance = nullptr;
        cQVDatabaseController::s_Instance = nullptr;
        cPopupManager::m_Instance = nullptr;
        cGameInit::m_Instance = nullptr;
        Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Clear();
        DailyProgressionTests::Gifts().clear();
        DailyProgressionTests::Saves() = 0;
    }

    template <typename C>
    C* New()
    {
        C* object = static_cast<C*>(Managed::ObjectNewConstructed(Managed::ClassOf<C>()));
        // The handle keeps the object reachable for the collector, which cannot be relied on to
        // see a raw pointer in a C++ fixture.
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }

    cSaveDataPlayer* Record() { return m_Player->GetSaveData(); }
    static std::vector<std::string> Errors()
    {
        // Takes the text of every recorded line in order, with no filter on severity.
        std::vector<std::string> errors;
        for (const auto& line : Lines())
            errors.push_back(line.m_Text);
        return errors;
    }
    static bool Logged(const std::string& text)
    {
        // Matches part of a line, so callers can leave out whatever surrounds the message.
        for (const auto& line : Lines())
            if (line.m_Text.find(text) != std::string::npos)
                return true;
        return false;
    }
    TMPro::TextMeshProUGUI* Text(const char* name) { return Make<TMPro::TextMeshProUGUI>(name); }

    std::string m_Zone;
    bool m_HadZone = false;
    std::string m_Folder;
    // Owns the defaults that SetStandardForTesting receives as a raw pointer, so it must live
    // until that registration is undone.
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
    Quillon::cQuilStoreManager* m_Store = nullptr;
    cSaveDataComponent_Player* m_Player = nullptr;
    cSaveDataManager* m_Saves = nullptr;
    cMysteryBoxManager* m_Boxes = nullptr;
};

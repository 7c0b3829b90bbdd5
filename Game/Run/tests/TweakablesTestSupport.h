#pragma once
// The tweakables tests' helpers: player preferences in a folder of the test's own, a screen width
// the test chooses (the width native swapped for the test's answer), the statics put back to their
// defaults, and remote sets the test writes.

#include "Game/Run/Tweakables.h"
#include "Game/Services/RemoteDataManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace TweakablesTests
{
inline int32_t& ScreenWidth()
{
    static int32_t s_Width = 750;
    return s_Width;
}
inline int32_t TweakablesTestScreenWidth()
{
    return ScreenWidth();
}

// While it lives: preferences in a fresh folder and Screen.width answering ScreenWidth().
class TweakablesEnvironment
{
public:
    TweakablesEnvironment()
    {
        char pattern[] = "/tmp/orvex-tweakables-XXXXXX";
        EXPECT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        RegisterDeviceServicesInternalCalls();
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strcmp(slot->GetText(), "OrvexEngine.Screen::get_width()") == 0)
            {
                m_WidthSlot = slot;
                m_Width = slot->Exchange(reinterpret_cast<InternalCallFunction>(&TweakablesTestScreenWidth));
            }
        EXPECT_NE(m_WidthSlot, nullptr);
        ScreenWidth() = 750;
        m_PrizeTable = cTweakables::m_MysteryBoxPrizePercentages;
        m_SpeedTable = cTweakables::m_MaximumSpeedPerEnvironment;
        ResetStatics();
    }
    ~TweakablesEnvironment()
    {
        // A started component hands the statics its own prize table; the process's goes back.
        cTweakables::m_MysteryBoxPrizePercentages = m_PrizeTable;
        cTweakables::m_MaximumSpeedPerEnvironment = m_SpeedTable;
        ResetStatics();
        if (m_WidthSlot != nullptr)
            m_WidthSlot->Exchange(m_Width);
        SetPreferencesStore(nullptr);
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        const std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }

    // The defaults a fresh process has (the tables keep their identity, refilled).
    static void ResetStatics()
    {
        cRemoteData::OnRemoteDataProcessed.Clear();
        cTweakables::m_bCreated = false;
        cTweakables::m_fMinimalSwipeLength = 40.0f;
        cTweakables::m_fRunnerAcceleration = 0.185f;
        cTweakables::m_fRunnerMaximumSpeed = 28.0f;
        cTweakables::m_fRunnerStartSpeed = 16.0f;
        cTweakables::m_NoFallingTreesUntil = 800;
        cTweakables::m_PickupSpawnDistance = 700;
        cTweakables::m_DailyLetterSpawnDistance = 5;
        cTweakables::m_DifficultyLevelForRedGems = 3;
        cTweakables::m_DifficultyLevelForBlueGems = 5;
        cTweakables::m_MysteryBoxMinDist = 500;
        cTweakables::m_MysteryBoxMaxDist = 3000;
        cTweakables::m_MysteryBoxCollectedRunWait = 3;
        cTweakables::m_MysteryBoxSpawnedRunWait = 1;
        cTweakables::m_StartInEnvironment = eEnvironment::JUNGLE;
        cTweakables::m_WhiteGemsScore = 20;
        cTweakables::m_BlueGemsScore = 40;
        cTweakables::m_RedGemsScore = 60;
        cTweakables::m_GemsPerWhiteGem = 1;
        cTweakables::m_GemsPerBlueGem = 2;
        cTweakables::m_GemsPerRedGem = 3;
        cTweakables::m_FreeContinueAvailable = false;
        if (cTweakables::m_MaximumSpeedPerEnvironment != nullptr)
            for (int32_t i = 0; i < kSpeedPerEnvironmentCount; ++i)
                (*cTweakables::m_MaximumSpeedPerEnvironment)[i] = 0.0f;
    }

    static int32_t StartingArea(int32_t missing = -1)
    {
        return OrvexEngine::PlayerPrefs::GetInt(Managed::StringNew("backup_starting_area"), missing);
    }

private:
    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
    InternalCallSlotBase* m_WidthSlot = nullptr;
    InternalCallFunction m_Width = nullptr;
    Managed::Array<float>* m_PrizeTable = nullptr; // held by the static field meanwhile
    Managed::Array<float>* m_SpeedTable = nullptr;
};
} // namespace TweakablesTests

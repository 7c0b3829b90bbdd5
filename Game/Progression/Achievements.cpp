/*
 * Builds the managed array of achievement identifiers from a constant text table and registers
 * both types with the managed runtime. Order is the contract here: an enum value is the index of
 * its text, so moving an entry would give an achievement another one's identifier. The array is
 * made on the first request, and later calls hand out that same array.
 */
#include "Game/Progression/Achievements.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

namespace
{
// The identifiers registered with Game Center ("bk_golfinger" as registered).
constexpr const char* kAchievementIdTexts[cAchievements::kIDCount] = {
    "bk_oh_burn",          "bk_multiplying",   "bk_jumping_jacks",  "bk_lumberjack",      "bk_kudos",
    "bk_mission_briefing", "bk_top_agent",     "bk_tech_enhancement", "bk_fully_equipped", "bk_warm_up",
    "bk_work_out",         "bk_great_pace",    "bk_no_sweat",       "bk_sprinter",        "bk_marathon_runner",
    "bk_the_crown_jewels", "bk_friendly_agent", "bk_number_one",    "bk_ooooh_betty",     "bk_banana_split",
    "bk_golfinger",        "bk_swimming_with_fishes", "bk_smoky",   "bk_got_vapourized",  "bk_midas",
    "bk_all_star_cast",    "invalid"};

Managed::Array<Managed::StringObject*>* g_AchievementIDs = nullptr; // a static root of the collector
} // namespace

// The unnamed pointer parameter carries no value; its type alone selects this overload.
void RegisterManagedClass(eAchievements*)
{
    Managed::ClassBuilder<eAchievements>(kGameAssemblyFileName, "", "eAchievements").Done();
}

Managed::Array<Managed::StringObject*>* cAchievements::achievementIDs()
{
    if (g_AchievementIDs == nullptr)
    {
        auto* ids = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, kIDCount));
        // The table must have a text for each index: growing ACHIEVEMENT_COUNT without adding one
        // would leave null pointers at its end.
        for (int i = 0; i < kIDCount; ++i)
            (*ids)[i] = Managed::StringNew(kAchievementIdTexts[i]);
        // Stored only after the loop, so the static never refers to a half-filled array.
        g_AchievementIDs = ids;
    }
    return g_AchievementIDs;
}

void cAchievements::RegisterManagedClass()
{
    Managed::ClassBuilder<cAchievements>(kGameAssemblyFileName, "", "cAchievements")
        .Method<&cAchievements::achievementIDs>("get_achievementIDs")
        .Done();
}

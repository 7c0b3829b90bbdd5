/*
 * Holds the player's saved state: settings, equipped and seen characters, highscore, score
 * multipliers, daily play, daily challenge and social button progress. New and ResetToDefault
 * build a complete default record, and MergeEarned relies on those defaults to tell which values
 * of a second record were really changed. The two daily features each keep a day counter, a reward
 * flag and a time stamp from LastLocalMidnight, and moving the day clears the flag. Highscore and
 * multiplier queries also consult the social and game managers, which may be absent.
 */
#include "Game/Progression/SaveDataPlayer.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <algorithm>

namespace
{
// New managed arrays start zeroed, so the flags begin as false; ResetToDefault depends on that and
// sets just the true ones.
Managed::Array<bool>* NewFlags(int count)
{
    return static_cast<Managed::Array<bool>*>(Managed::ArrayNew(Managed::Corlib().m_Boolean, count));
}

// Guards the setting accessors: a number outside the range reads as false and is ignored on
// writing, instead of raising an exception from the array check.
bool IsUsedSetting(int playerSetting)
{
    return playerSetting >= 0 && playerSetting < PLAYER_SETTINGS_COUNT;
}

// Reading and writing the social highscore must use the same board name, so both take it from
// here.
Managed::StringObject* MainLeaderboard()
{
    return Managed::StringNew("Main");
}

// Seconds from 1970-01-01 00:00 UTC to the last local midnight, both read as local time.
double LastLocalMidnight()
{
    using Managed::DateTime;
    // The epoch is converted to local time as well, because subtracting two DateTimes compares
    // their clock readings and takes no account of their zones.
    const DateTime epoch = DateTime::FromTicks(DateTime::kUnixEpochTicks, Managed::DateTimeKind::Utc).ToLocalTime();
    const DateTime now = DateTime::Now();
    double t = (now - epoch).TotalSeconds();
    // Takes off the time of day in whole units. At 14:30:15.25 that is 50400 + 1800 + 15 = 52215
    // seconds, and the 0.25 stays in the result, so two stamps from the same day can differ by a
    // fraction of a second and should not be compared for equality.
    t -= now.Hour() * 3600.0;
    t -= now.Minute() * 60.0;
    t -= now.Second();
    return t;
}
} // namespace

cSaveDataPlayer* cSaveDataPlayer::New()
{
    auto* record = static_cast<cSaveDataPlayer*>(Managed::ObjectNew(Managed::ClassOf<cSaveDataPlayer>()));
    record->ResetToDefault();
    return record;
}

void cSaveDataPlayer::ResetToDefault()
{
    m_TemporaryMultiplier = 0.0f;
    m_TemporaryDiamondMultiplier = 0;
    m_PlayerSettings = NewFlags(m_NumPlayerSettings);
    m_EquippedCharacter = Brisko;
    m_Highscore = 0;
    // The neutral value: with the temporary and perk parts at 0, GetScoreMultiplier gives 1 with
    // or without the bonus.
    m_ScoreMultiplier = 1.0f;
    m_PerkScoreMultiplier = 0.0f;
    m_bDailyPlayRewardDone = false;
    m_iCurrentDailyPlayDay = 0;
    m_DailyPlayTimeStamp = 0.0;
    m_CharactersSeen = NewFlags(m_NumOfCharacters);
    // characters added after the first release start unseen
    for (int i = 0; i < 28; ++i)
        (*m_CharactersSeen)[i] = true;
    // Has to follow the loop, which would otherwise turn back on any of these numbered below 28.
    // Characters from 28 up are already false from NewFlags.
    for (eRunner unseen : {RizozeRadiriz_swimsuit, BriskoJr, AgentRezur, Brisko_blocky, AgentRezur_blocky, Brisko_Swimsuit})
        (*m_CharactersSeen)[unseen] = false;
    m_iCurrentDailyChallengeDay = 0;
    m_DailyChallengeTimeStamp = 0.0;
    m_bDailyChallengeRewardDone = false;
    m_iDailyChallengeWordIndex = -1;
    m_bDailyChallengeLettersCollected = NewFlags(m_NumOfLettersForDailyChallenge);
    m_bSocialFBButtonClicked = false;
    m_bSocialTwitterButtonClicked = false;
    m_iSocialButtonRunCounter = 0;
}

// The other record is expected to have started from ResetToDefault, so a value still at its
// default counts as not earned and leaves the stored one alone. Scores and multipliers take the
// higher value, flags are combined, and each daily group is taken whole or not at all.
void cSaveDataPlayer::MergeEarned(cSaveDataPlayer& earned)
{
    // Flags can be turned on by this but not off: {1,0,0} with {0,0,1} gives {1,0,1}. The shorter
    // array sets the range, so arrays of different lengths do not run over.
    const auto orFlags = [](Managed::Array<bool>* into, Managed::Array<bool>* from) {
        if (into == nullptr || from == nullptr)
            return;
        for (int i = 0; i < into->m_Length && i < from->m_Length; ++i)
            (*into)[i] = (*into)[i] || (*from)[i];
    };
    if (earned.m_TemporaryMultiplier != 0.0f)
        m_TemporaryMultiplier = earned.m_TemporaryMultiplier;
    if (earned.m_TemporaryDiamondMultiplier != 0)
        m_TemporaryDiamondMultiplier = earned.m_TemporaryDiamondMultiplier;
    orFlags(m_PlayerSettings, earned.m_PlayerSettings);
    // Brisko is the default, so it cannot be told apart from no choice and the stored character
    // stays.
    if (earned.m_EquippedCharacter != Brisko)
        m_EquippedCharacter = earned.m_EquippedCharacter;
    m_Highscore = std::max(m_Highscore, earned.m_Highscore);
    m_ScoreMultiplier = std::max(m_ScoreMultiplier, earned.m_ScoreMultiplier);
    m_PerkScoreMultiplier = std::max(m_PerkScoreMultiplier, earned.m_PerkScoreMultiplier);
    // The day, its reward flag and the stamp describe one moment and move together; mixing them
    // could pair one day's flag with another day's count. Equal stamps keep the stored group.
    if (earned.m_DailyPlayTimeStamp > m_DailyPlayTimeStamp)
    {
        m_bDailyPlayRewardDone = earned.m_bDailyPlayRewardDone;
        m_iCurrentDailyPlayDay = earned.m_iCurrentDailyPlayDay;
        m_DailyPlayTimeStamp = earned.m_DailyPlayTimeStamp;
    }
    orFlags(m_CharactersSeen, earned.m_CharactersSeen);
    if (earned.m_DailyChallengeTimeStamp > m_DailyChallengeTimeStamp)
    {
        m_iCurrentDailyChallengeDay = earned.m_iCurrentDailyChallengeDay;
        m_DailyChallengeTimeStamp = earned.m_DailyChallengeTimeStamp;
        m_bDailyChallengeRewardDone = earned.m_bDailyChallengeRewardDone;
        m_iDailyChallengeWordIndex = earned.m_iDailyChallengeWordIndex;
        // The letters belong to the word index copied above, so they replace the stored ones
        // instead of being combined with them. The array itself is shared with the other record
        // from here on.
        m_bDailyChallengeLettersCollected = earned.m_bDailyChallengeLettersCollected;
    }
    m_bSocialFBButtonClicked = m_bSocialFBButtonClicked || earned.m_bSocialFBButtonClicked;
    m_bSocialTwitterButtonClicked = m_bSocialTwitterButtonClicked || earned.m_bSocialTwitterButtonClicked;
    if (earned.m_iSocialButtonRunCounter != 0)
        m_iSocialButtonRunCounter = earned.m_iSocialButtonRunCounter;
}

bool cSaveDataPlayer::GetPlayerSetting(ePlayerSettings playerSetting)
{
    return IsUsedSetting(playerSetting) && CheckedElement(m_PlayerSettings, playerSetting);
}

void cSaveDataPlayer::SetPlayerSetting(ePlayerSettings playerSetting, bool setting)
{
    if (IsUsedSetting(playerSetting))
        CheckedElement(m_PlayerSettings, playerSetting) = setting;
}

// Takes a plain number because the old save data has no enum value to offer; numbers this game
// does not use are dropped.
void cSaveDataPlayer::SetPlayerSettingFromPreviousSaveData(int playerSetting, bool setting)
{
    if (IsUsedSetting(playerSetting))
        CheckedElement(m_PlayerSettings, playerSetting) = setting;
}

// Unlike the settings there is no range test first, so a runner outside the array raises an
// exception.
bool cSaveDataPlayer::GetCharacterSeen(eRunner runner)
{
    return CheckedElement(m_CharactersSeen, runner);
}

void cSaveDataPlayer::SetCharacterSeen(eRunner runner)
{
    CheckedElement(m_CharactersSeen, runner) = true;
}

// Without a character manager there is nothing to look through, and the answer is true, as it is
// for an empty scroll list.
bool cSaveDataPlayer::HasSeenAllScrollCharacters()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters == nullptr)
        return true;
    for (int i = 0; i < characters->GetScrollCharactersCount(); ++i)
        if (!GetCharacterSeen(characters->GetScrollCharacterFromIndex(i)))
            return false;
    return true;
}

// Can only raise the stored score. UpdateHighscore below assigns without comparing, so it can
// lower it.
void cSaveDataPlayer::SetHighscore(int score)
{
    if (score > m_Highscore)
        m_Highscore = score;
}

// Copies the social score into this record, while UpdateSocialPlayerHighscore copies the other
// way. Whichever runs first decides which score survives, so a new local best has to be pushed
// before it is pulled.
void cSaveDataPlayer::UpdateHighscore()
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social != nullptr && social->GetMe() != nullptr)
        m_Highscore = social->GetMe()->GetHighscore(MainLeaderboard());
}

void cSaveDataPlayer::UpdateSocialPlayerHighscore()
{
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social != nullptr && social->GetMe() != nullptr)
        social->GetMe()->SetHighscore(m_Highscore, MainLeaderboard(), -1, -1);
}

// The parts are added first and the boost doubles the whole sum: 1 temporary + 5 base + 0.5 perk =
// 6.5, or 13 with the boost active. Without the bonus the same record gives 5. If the game or its
// boosts manager is missing, the sum is not doubled.
float cSaveDataPlayer::GetScoreMultiplier(bool includeBonus) const
{
    if (!includeBonus)
        return m_ScoreMultiplier;
    const float sum = m_TemporaryMultiplier + m_ScoreMultiplier + m_PerkScoreMultiplier;
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_BoostsManager != nullptr && game->m_BoostsManager->IsBoostActive(BOOST_MULTIPLIER))
        return sum * 2.0f;
    return sum;
}

// Changing the day in either way reopens the reward, even when the same day number is set again.
void cSaveDataPlayer::SetCurrentDailyPlayDay(int days)
{
    m_iCurrentDailyPlayDay = days;
    m_bDailyPlayRewardDone = false;
}

void cSaveDataPlayer::IncrementDailyPlayDay()
{
    ++m_iCurrentDailyPlayDay;
    m_bDailyPlayRewardDone = false;
}

// Stores the coming midnight, one day of 86400 seconds after the last one, whereas the daily
// challenge stores the midnight already past. Code comparing either stamp with the current time
// has to allow for that difference.
void cSaveDataPlayer::UpdateDailyPlayTimeStamp()
{
    m_DailyPlayTimeStamp = LastLocalMidnight() + 86400.0;
}

void cSaveDataPlayer::SetCurrentDailyChallengeDay(int days)
{
    m_iCurrentDailyChallengeDay = days;
    m_bDailyChallengeRewardDone = false;
}

void cSaveDataPlayer::IncrementDailyChallengeDay()
{
    ++m_iCurrentDailyChallengeDay;
    m_bDailyChallengeRewardDone = false;
}

void cSaveDataPlayer::UpdateDailyChallengeTimeStamp()
{
    m_DailyChallengeTimeStamp = LastLocalMidnight();
}

// A record without the letter array gets an empty one here before it is read. An index outside 0
// to 9 counts as not collected and raises nothing.
bool cSaveDataPlayer::IsDailyChallengeLetterCollected(int index)
{
    if (m_bDailyChallengeLettersCollected == nullptr)
        ResetDailyChallengeLetters();
    if (index < 0 || index > 9)
        return false;
    return CheckedElement(m_bDailyChallengeLettersCollected, index);
}

void cSaveDataPlayer::SetDailyChallengeLetterCollected(int index)
{
    // The call to IsDailyChallengeLetterCollected also creates a missing array, so the write below
    // has one to work on.
    if (index < 0 || index > 9 || IsDailyChallengeLetterCollected(index))
        return;
    CheckedElement(m_bDailyChallengeLettersCollected, index) = true;
}

// Zero letters give true. More than 10 can never give true, because index 10 is reported as not
// collected.
bool cSaveDataPlayer::IsAllDailyChallengeLettersCollected(int numOfLetters)
{
    for (int i = 0; i < numOfLetters; ++i)
        if (!IsDailyChallengeLetterCollected(i))
            return false;
    return true;
}

// Clears the existing array in place, so any other record sharing it after a merge is cleared too.
void cSaveDataPlayer::ResetDailyChallengeLetters()
{
    if (m_bDailyChallengeLettersCollected == nullptr)
        m_bDailyChallengeLettersCollected = NewFlags(m_NumOfLettersForDailyChallenge);
    for (int i = 0; i < m_bDailyChallengeLettersCollected->m_Length; ++i)
        (*m_bDailyChallengeLettersCollected)[i] = false;
}

// Both buttons restart the one shared run counter, whichever was pressed.
void cSaveDataPlayer::PressedFBSocialButton()
{
    m_bSocialFBButtonClicked = true;
    m_iSocialButtonRunCounter = 0;
}

void cSaveDataPlayer::PressedTwitterSocialButton()
{
    m_bSocialTwitterButtonClicked = true;
    m_iSocialButtonRunCounter = 0;
}

void cSaveDataPlayer::IncrementSocialButtonRunCounter()
{
    // A negative count is lifted to 0 before the step, so the result is at least 1: -1 becomes 1,
    // not 0.
    if (m_iSocialButtonRunCounter < 0)
        m_iSocialButtonRunCounter = 0;
    ++m_iSocialButtonRunCounter;
}

// The same constants size the arrays in ResetToDefault, so a record made by the game fits within
// these limits.
const std::vector<Managed::BinaryFormatterArrayLimit>& cSaveDataPlayer::ArrayLimits()
{
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_Limits = {
        {"cSaveDataPlayer", "m_PlayerSettings", m_NumPlayerSettings, 0},
        {"cSaveDataPlayer", "m_CharactersSeen", m_NumOfCharacters, 0},
        {"cSaveDataPlayer", "m_bDailyChallengeLettersCollected", m_NumOfLettersForDailyChallenge, 0},
    };
    return s_Limits;
}

// The names given here are the ones ArrayLimits refers to, so the array fields have to be renamed
// in both places together.
void cSaveDataPlayer::RegisterManagedClass()
{
    using P = cSaveDataPlayer;
    Managed::ClassBuilder<P>(kGameAssemblyFileName, "", "cSaveDataPlayer", Managed::ClassOf<cSaveData>(),
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_TemporaryMultiplier", &P::m_TemporaryMultiplier)
        .Field("m_TemporaryDiamondMultiplier", &P::m_TemporaryDiamondMultiplier)
        .Field("m_PlayerSettings", &P::m_PlayerSettings)
        .Field("m_EquippedCharacter", &P::m_EquippedCharacter)
        .Field("m_Highscore", &P::m_Highscore)
        .Field("m_ScoreMultiplier", &P::m_ScoreMultiplier)
        .Field("m_PerkScoreMultiplier", &P::m_PerkScoreMultiplier)
        .Field("m_bDailyPlayRewardDone", &P::m_bDailyPlayRewardDone)
        .Field("m_iCurrentDailyPlayDay", &P::m_iCurrentDailyPlayDay)
        .Field("m_DailyPlayTimeStamp", &P::m_DailyPlayTimeStamp)
        .Field("m_CharactersSeen", &P::m_CharactersSeen)
        .Field("m_iCurrentDailyChallengeDay", &P::m_iCurrentDailyChallengeDay)
        .Field("m_DailyChallengeTimeStamp", &P::m_DailyChallengeTimeStamp)
        .Field("m_bDailyChallengeRewardDone", &P::m_bDailyChallengeRewardDone)
        .Field("m_iDailyChallengeWordIndex", &P::m_iDailyChallengeWordIndex)
        .Field("m_bDailyChallengeLettersCollected", &P::m_bDailyChallengeLettersCollected)
        .Field("m_bSocialFBButtonClicked", &P::m_bSocialFBButtonClicked)
        .Field("m_bSocialTwitterButtonClicked", &P::m_bSocialTwitterButtonClicked)
        .Field("m_iSocialButtonRunCounter", &P::m_iSocialButtonRunCounter)
        .Method<&P::ResetToDefault>("ResetToDefault")
        .Method<&P::SetHighscore>("SetHighscore")
        .Method<&P::GetScoreMultiplier>("GetScoreMultiplier")
        .Done();
}

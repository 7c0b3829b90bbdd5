#pragma once
// cSaveDataPlayer: the saved record of the player's own state (settings, equipped character, best
// score, multipliers, daily play and daily challenge, characters seen, the social button's run
// counter). Its fields are the file's members, in this order.

#include "Game/Progression/SaveData.h"
#include "Game/Progression/ePlayerSettings.h"
#include "Game/StoreFront/eRunner.h"

#include <cstdint>
#include <vector>

namespace Managed
{
struct BinaryFormatterArrayLimit;
}

struct cSaveDataPlayer : cSaveData
{
    static constexpr int m_NumPlayerSettings = 50;
    static constexpr int m_NumOfCharacters = 50;
    static constexpr int m_NumOfLettersForDailyChallenge = 10;

    float m_TemporaryMultiplier;
    int32_t m_TemporaryDiamondMultiplier;
    Managed::Array<bool>* m_PlayerSettings;
    int32_t m_EquippedCharacter;
    int32_t m_Highscore;
    float m_ScoreMultiplier;
    float m_PerkScoreMultiplier;
    bool m_bDailyPlayRewardDone;
    int32_t m_iCurrentDailyPlayDay;
    double m_DailyPlayTimeStamp;
    Managed::Array<bool>* m_CharactersSeen;
    int32_t m_iCurrentDailyChallengeDay;
    double m_DailyChallengeTimeStamp;
    bool m_bDailyChallengeRewardDone;
    int32_t m_iDailyChallengeWordIndex;
    Managed::Array<bool>* m_bDailyChallengeLettersCollected;
    bool m_bSocialFBButtonClicked;
    bool m_bSocialTwitterButtonClicked;
    int32_t m_iSocialButtonRunCounter;

    // A record with the defaults (construction ends with ResetToDefault).
    static cSaveDataPlayer* New();
    void ResetToDefault();

    bool GetPlayerSetting(ePlayerSettings playerSetting);
    void SetPlayerSetting(ePlayerSettings playerSetting, bool setting);
    void SetPlayerSettingFromPreviousSaveData(int playerSetting, bool setting);
    eRunner GetEquippedCharacter() const { return static_cast<eRunner>(m_EquippedCharacter); }
    void SetEquippedCharacter(eRunner character) { m_EquippedCharacter = character; }
    // A runner outside 0 to 49 raises System.IndexOutOfRangeException.
    bool GetCharacterSeen(eRunner runner);
    void SetCharacterSeen(eRunner runner);
    bool HasSeenAllScrollCharacters();

    void SetHighscore(int score);
    void UpdateHighscore();
    void UpdateSocialPlayerHighscore();
    void SetScoreMultiplier(float amount) { m_ScoreMultiplier = amount; }
    void SetPerkScoreMultiplier(float amount) { m_PerkScoreMultiplier = amount; }
    void SetTemporaryScoreMultiplier(float amount) { m_TemporaryMultiplier = amount; }
    float GetPerkScoreMultiplier() const { return m_PerkScoreMultiplier; }
    float GetTemporaryScoreMultiplier() const { return m_TemporaryMultiplier; }
    float GetScoreMultiplier(bool includeBonus) const;
    void SetTemporaryDiamondMultiplier(int amount) { m_TemporaryDiamondMultiplier = amount; }
    int GetTemporaryDiamondMultiplier() const { return m_TemporaryDiamondMultiplier; }

    void SetCurrentDailyPlayDay(int days);
    void IncrementDailyPlayDay();
    int GetCurrentDailyPlayDay() const { return m_iCurrentDailyPlayDay; }
    bool IsDailyPlayRewarded() const { return m_bDailyPlayRewardDone; }
    void SetDailyPlayRewarded(bool value) { m_bDailyPlayRewardDone = value; }
    double GetDailyPlayTimeStamp() const { return m_DailyPlayTimeStamp; }
    // The coming local midnight.
    void UpdateDailyPlayTimeStamp();
    void SetCurrentDailyChallengeDay(int days);
    void IncrementDailyChallengeDay();
    int GetCurrentDailyChallengeDay() const { return m_iCurrentDailyChallengeDay; }
    bool IsDailyChallengeRewarded() const { return m_bDailyChallengeRewardDone; }
    void SetDailyChallengeRewarded(bool value) { m_bDailyChallengeRewardDone = value; }
    double GetDailyChallengeTimeStamp() const { return m_DailyChallengeTimeStamp; }
    // The last local midnight.
    void UpdateDailyChallengeTimeStamp();
    void SetDailyChallengeWordIndex(int index) { m_iDailyChallengeWordIndex = index; }
    int GetDailyChallengeWordIndex() const { return m_iDailyChallengeWordIndex; }
    bool IsDailyChallengeLetterCollected(int index);
    void SetDailyChallengeLetterCollected(int index);
    bool IsAllDailyChallengeLettersCollected(int numOfLetters);
    void ResetDailyChallengeLetters();

    void PressedFBSocialButton();
    void PressedTwitterSocialButton();
    bool HasPressedFBSocialButton() const { return m_bSocialFBButtonClicked; }
    bool HasPressedTwitterSocialButton() const { return m_bSocialTwitterButtonClicked; }
    void IncrementSocialButtonRunCounter();
    void ResetSocialButtonRunCounter() { m_iSocialButtonRunCounter = 0; }
    bool CanShowSocialButton() const { return m_iSocialButtonRunCounter > 4; }

    // What was earned in a record begun from the defaults (cSaveData::MergeEarned): the best
    // score and multipliers keep the higher, settings and characters seen either record's, the
    // daily play and challenge the later day's, other values the earned record changed.
    void MergeEarned(cSaveDataPlayer& earned);

    // The most elements the reader takes for each array member.
    static const std::vector<Managed::BinaryFormatterArrayLimit>& ArrayLimits();

    static void RegisterManagedClass();
};

/*
 * Runs the daily word: picks it, tracks which letter comes next, and moves the cycle on when a day
 * has run out. Lasting state sits in the player record, while the current word, its length and the
 * next index are working copies rebuilt by SetCurrentWord. Collecting goes from CollectNextLetter
 * through CollectLetter to CheckForCompletion, and screens react through the three static events.
 * Update drives UpdateCheck, which compares the clock with the record's stamp and day count. Most
 * methods do nothing or return a neutral value while there is no player record.
 */
#include "Game/Progression/DailyChallengeManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

#include <initializer_list>
#include <string>

cDailyChallengeManager* cDailyChallengeManager::s_Instance = nullptr;
cStaticEvent<> cDailyChallengeManager::OnLettersCompleted;
cStaticEvent<> cDailyChallengeManager::OnLetterCollected;
cStaticEvent<> cDailyChallengeManager::OnWordChanged;

namespace
{
// The record stores a word by its index, so inserting or reordering entries changes which word a
// saved index means. New words should use only A to Z and at most five letters, the limits
// SetCurrentWord applies.
constexpr const char* kDailyChallengeWords[] = {"SPY",   "BUG",   "DIG",   "GUN",   "TAP",   "BRIK",  "CODE",
                                                "MOLE",  "BASE",  "RING",  "SCAN",  "WIRE",  "HACK",  "SNEAK",
                                                "AGENT", "FRONT", "COVER", "DECOY", "ALIBI", "RECON", "SPOOK",
                                                "ASSET", "SHAPE", "SNOOP", "SCOUT"};
constexpr int kDailyChallengeWordCount = sizeof(kDailyChallengeWords) / sizeof(kDailyChallengeWords[0]);

// Local now in seconds since local midnight of 1970-01-01, as the record's stamp counts.
double DailyChallengeLocalNowSeconds()
{
    using Managed::DateTime;
    // The epoch is converted to local time because Now is local too. The result is only meaningful
    // next to a stamp counted on the same base, since CalculateTimeSinceChallengeStarted subtracts
    // one from the other.
    const DateTime epoch = DateTime::FromTicks(DateTime::kUnixEpochTicks, Managed::DateTimeKind::Utc).ToLocalTime();
    return (DateTime::Now() - epoch).TotalSeconds();
}

bool DailyChallengeRunInProgress(cGameManager* game)
{
    // Without a game manager no run is in progress, so CollectLetter saves at once in that case.
    return game != nullptr && game->IsRunnerMode();
}

// The format filled with boxed integers; a null format gives "".
Managed::StringObject* DailyChallengeFormatTime(Managed::StringObject* format, std::initializer_list<int32_t> values)
{
    if (format == nullptr)
        return Managed::StringNew("");
    // Room for four values at most; the only caller passes three.
    Managed::ObjectHeader* args[4] = {};
    int count = 0;
    for (int32_t value : values)
        args[count++] = Managed::Box(Managed::Corlib().m_Int32, &value);
    const std::u16string text = Managed::FormatComposite(format->Chars(), format->m_Length, args, count);
    return Managed::StringNewUTF16(text.data(), static_cast<int>(text.size()));
}

void DailyChallengeSave()
{
    if (cSaveDataManager* saves = cSaveDataManager::GetInstance())
        saves->SaveGame();
}
} // namespace

cDailyChallengeManager::cDailyChallengeManager()
    : m_TimeFormat(Managed::StringNew("{0:D2}:{1:D2}:{2:D2}")), m_CurrentWord(Managed::StringNew("AGENT")),
      m_CurrentRewardCurrency(Managed::StringNew("")),
      m_NextLettersEnum(static_cast<Managed::Array<eLetter>*>(Managed::ArrayNew(Managed::ClassOf<eLetter>(), kMaxLetters))),
      m_AvailableWords(static_cast<Managed::Array<Managed::StringObject*>*>(
          Managed::ArrayNew(Managed::Corlib().m_String, kDailyChallengeWordCount)))
{
    // Placeholder letters, replaced when SetCurrentWord spells out a real word.
    for (int i = 0; i < kMaxLetters; ++i)
        (*m_NextLettersEnum)[i] = eLetter::A;
    for (int i = 0; i < kDailyChallengeWordCount; ++i)
        (*m_AvailableWords)[i] = Managed::StringNew(kDailyChallengeWords[i]);
}

cSaveDataPlayer* cDailyChallengeManager::Record()
{
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    return player != nullptr ? player->GetSaveData() : nullptr;
}

int cDailyChallengeManager::WordCount() const
{
    return m_AvailableWords != nullptr ? m_AvailableWords->m_Length : 0;
}

void cDailyChallengeManager::Awake()
{
    // The first instance registers itself and survives scene loads. A later one destroys its own
    // game object and leaves s_Instance pointing at the first.
    if (s_Instance == nullptr)
    {
        s_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    DestroyImmediate(get_gameObject());
}

void cDailyChallengeManager::Start()
{
    cSaveDataPlayer* record = Record();
    // The saved index restores the word across sessions. Without a record, -1 falls outside the
    // list and makes SetCurrentWord choose a random word.
    SetCurrentWord(record != nullptr ? record->GetDailyChallengeWordIndex() : -1);
}

void cDailyChallengeManager::Update()
{
    m_fUpdateTimer -= OrvexEngine::Time::get_deltaTime();
    if (m_fUpdateTimer > 0.0f)
        return;
    // Restarted at a full second instead of adding to the remainder, so checks are at least one
    // second of game time apart.
    m_fUpdateTimer = 1.0f;
    UpdateCheck();
}

void cDailyChallengeManager::CollectNextLetter()
{
    ++m_CollectNextLetterCalls;
    CollectLetter(m_NextLetterIndex);
}

eLetter cDailyChallengeManager::GetNextLetterToCollectAsEnum()
{
    // NONE covers a missing array and an index outside it, so callers need no range check of their
    // own.
    if (m_NextLettersEnum == nullptr || m_NextLetterIndex < 0 || m_NextLetterIndex >= m_NextLettersEnum->m_Length)
        return eLetter::NONE;
    return (*m_NextLettersEnum)[m_NextLetterIndex];
}

void cDailyChallengeManager::CollectLetter(int index)
{
    cSaveDataPlayer* record = Record();
    if (record == nullptr)
        return;
    // The letter must be in the record before the next steps: CheckForCompletion and
    // UpdateNextLetter both read it back from there. Completion is handled before
    // OnLetterCollected is raised, so for the last letter the reward comes before the letter
    // notification.
    record->SetDailyChallengeLetterCollected(index);
    CheckForCompletion();
    OnLetterCollected.Raise();
    UpdateNextLetter();
    // During a run the letter goes with the end-of-run save.
    if (!DailyChallengeRunInProgress(cGameManager::GetInstance()))
        DailyChallengeSave();
}

bool cDailyChallengeManager::CheckForCompletion()
{
    cSaveDataPlayer* record = Record();
    if (record == nullptr)
        return false;
    const bool complete = record->IsAllDailyChallengeLettersCollected(m_iNumOfLetters);
    if (complete && !record->IsDailyChallengeRewarded())
    {
        // Listeners run before the flag is set and so still see an unrewarded day. Once set, the
        // flag stops further calls from raising the event again until UpdateCheck or
        // ResetDailyChallenges clears it.
        OnLettersCompleted.Raise();
        record->SetDailyChallengeRewarded(true);
    }
    return complete;
}

void cDailyChallengeManager::UpdateNextLetter()
{
    cSaveDataPlayer* record = Record();
    if (record == nullptr)
        return;
    // Finds the first gap, not the position after the last pickup: with letters 0 and 2 collected
    // the next index is 1. When no letter is missing, m_NextLetterIndex keeps its value.
    for (int i = 0; i < m_iNumOfLetters; ++i)
        if (!record->IsDailyChallengeLetterCollected(i))
        {
            m_NextLetterIndex = i;
            return;
        }
}

void cDailyChallengeManager::SetCurrentWord(int index)
{
    // ChangeCurrentWord calls back into this method with a chosen index. For an empty list it
    // returns at once, so the two do not call each other endlessly.
    if (index < 0 || index >= WordCount())
    {
        ChangeCurrentWord();
        return;
    }
    Managed::StringObject* word = (*m_AvailableWords)[index];
    if (word == nullptr)
        word = Managed::StringNew("");
    // The letter array holds five: a longer word keeps only its first five.
    const int length = word->m_Length < kMaxLetters ? word->m_Length : kMaxLetters;
    // Length and word are set first because UpdateNextLetter loops up to m_iNumOfLetters, and the
    // OnWordChanged listeners read both.
    m_iNumOfLetters = length;
    m_CurrentWord = word;
    UpdateNextLetter();
    OnWordChanged.Raise();
    for (int i = 0; i < length; ++i)
    {
        // Relies on eLetter counting up from A as 0, so 'S' becomes 18. Any character other than a
        // capital A to Z becomes NONE, and entries beyond a shorter word keep what they held.
        const char16_t c = word->Chars()[i];
        (*m_NextLettersEnum)[i] = c >= u'A' && c <= u'Z' ? static_cast<eLetter>(c - u'A') : eLetter::NONE;
    }
}

void cDailyChallengeManager::ChangeCurrentWord()
{
    const int count = WordCount();
    if (count <= 0)
        return;
    int r = OrvexEngine::Random::Range(0, count);
    cSaveDataPlayer* record = Record();
    if (record != nullptr)
    {
        // A draw equal to the record's word steps back one place and wraps at the start: with 25
        // words, 7 becomes 6 and 0 becomes 24. This avoids a repeat without drawing again. Without
        // a record there is nothing to compare or store.
        if (r == record->GetDailyChallengeWordIndex())
            r = r - 1 < 0 ? count - 1 : r - 1;
        record->SetDailyChallengeWordIndex(r);
    }
    SetCurrentWord(r);
}

int cDailyChallengeManager::GetDaysCompleted()
{
    cSaveDataPlayer* record = Record();
    return record != nullptr ? record->GetCurrentDailyChallengeDay() : 0;
}

// Without a record this gives 0, which GetTimeLeft turns into one full day.
double cDailyChallengeManager::CalculateTimeSinceChallengeStarted()
{
    cSaveDataPlayer* record = Record();
    if (record == nullptr)
        return 0.0;
    if (record->GetDailyChallengeTimeStamp() == 0.0)
        record->UpdateDailyChallengeTimeStamp();
    return DailyChallengeLocalNowSeconds() - record->GetDailyChallengeTimeStamp();
}

double cDailyChallengeManager::GetTimeLeft()
{
    const double elapsed = CalculateTimeSinceChallengeStarted();
    const double day = static_cast<double>(m_DayLength);
    // Completed days are taken off the time since the stamp, which stays fixed during a cycle.
    // With one day completed and 90000 seconds elapsed, 86400 - (90000 - 86400) leaves 82800
    // seconds. A negative result means the current day is over.
    return day - (elapsed - GetDaysCompleted() * day);
}

Managed::StringObject* cDailyChallengeManager::GetTimeLeftString()
{
    using Managed::DateTime;
    const DateTime target = DateTime::Now().AddSeconds(GetTimeLeft());
    const Managed::TimeSpan span = target - DateTime::Now();
    // Only the hours, minutes and seconds parts are shown, each padded to two digits: 3725.5
    // seconds left gives "01:02:05".
    return DailyChallengeFormatTime(m_TimeFormat, {span.Hours(), span.Minutes(), span.Seconds()});
}

void cDailyChallengeManager::UpdateCheck()
{
    cSaveDataPlayer* record = Record();
    if (record == nullptr)
        return;
    // Exactly 0 still belongs to the running day.
    if (GetTimeLeft() >= 0.0)
        return;
    if (record->IsDailyChallengeRewarded())
    {
        // Only one day is added per check. If more than one day has passed, the time left is still
        // negative at the next check; the reward flag is then clear, so the cycle resets.
        record->IncrementDailyChallengeDay();
        record->SetDailyChallengeRewarded(false);
        record->ResetDailyChallengeLetters();
        // The five-day cycle is finished.
        if (record->GetCurrentDailyChallengeDay() > kNumDays - 1)
            ResetDailyChallenges();
    }
    else
        ResetDailyChallenges(); // the streak is broken
    // Must follow the clearing of the letters: SetCurrentWord looks for the first uncollected
    // letter, and old flags would give the new word a wrong starting point.
    ChangeCurrentWord();
    cGameManager* game = cGameManager::GetInstance();
    // Unlike CollectLetter, this needs a game manager to be present before it saves.
    if (game != nullptr && !DailyChallengeRunInProgress(game))
        DailyChallengeSave();
}

void cDailyChallengeManager::ResetDailyChallenges()
{
    cSaveDataPlayer* record = Record();
    if (record == nullptr)
        return;
    record->SetCurrentDailyChallengeDay(0);
    // The stamp is renewed together with day 0, because GetTimeLeft measures the day count from
    // it. An old stamp with a count of 0 would make the next check find the day over again.
    record->UpdateDailyChallengeTimeStamp();
    record->SetDailyChallengeRewarded(false);
    record->ResetDailyChallengeLetters();
}

void cDailyChallengeManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cDailyChallengeManager;
    ClassOf<eLetter>();
    // The static is registered as "m_Instance" although the C++ member is s_Instance, so a lookup
    // by name needs the registered form.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cDailyChallengeManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_DayLength", &C::m_DayLength)
        .Field("m_TimeFormat", &C::m_TimeFormat)
        .Field("m_fUpdateTimer", &C::m_fUpdateTimer)
        .Field("m_iNumOfLetters", &C::m_iNumOfLetters)
        .Field("m_CurrentWord", &C::m_CurrentWord)
        .Field("m_CurrentRewardAmount", &C::m_CurrentRewardAmount)
        .Field("m_CurrentRewardCurrency", &C::m_CurrentRewardCurrency)
        .Field("m_NextLetterIndex", &C::m_NextLetterIndex)
        .Field("m_NextLettersEnum", &C::m_NextLettersEnum)
        .Field("m_AvailableWords", &C::m_AvailableWords)
        .Field("m_CollectNextLetterCalls", &C::m_CollectNextLetterCalls, kFieldPublic | kFieldNotSerialized)
        .StaticField("m_Instance", &C::s_Instance, kFieldPrivate)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::CollectNextLetter>("CollectNextLetter")
        .Method<&C::GetNextLetterToCollectAsEnum>("GetNextLetterToCollectAsEnum")
        .Method<&C::CollectLetter>("CollectLetter")
        .Method<&C::CheckForCompletion>("CheckForCompletion")
        .Method<&C::UpdateNextLetter>("UpdateNextLetter")
        .Method<&C::SetCurrentWord>("SetCurrentWord")
        .Method<&C::ChangeCurrentWord>("ChangeCurrentWord")
        .Method<&C::GetDaysCompleted>("GetDaysCompleted")
        .Method<&C::CalculateTimeSinceChallengeStarted>("CalculateTimeSinceChallengeStarted")
        .Method<&C::GetTimeLeft>("GetTimeLeft")
        .Method<&C::GetTimeLeftString>("GetTimeLeftString")
        .Method<&C::UpdateCheck>("UpdateCheck")
        .Method<&C::ResetDailyChallenges>("ResetDailyChallenges")
        .Method<&C::SetCurrentRewardAmount>("SetCurrentRewardAmount")
        .Method<&C::GetCurrentRewardAmount>("GetCurrentRewardAmount")
        .Method<&C::SetCurrentRewardCurrency>("SetCurrentRewardCurrency")
        .Method<&C::GetCurrentRewardCurrency>("GetCurrentRewardCurrency")
        .Done();
}

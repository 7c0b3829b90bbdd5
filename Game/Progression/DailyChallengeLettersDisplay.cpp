/*
 * Writes the current word into the letter texts and switches each position between its locked and
 * unlocked look. Start subscribes to the manager's word event, which leads to UpdateWord; that
 * sets the texts and ends in Refresh, which decides visibility from the player record. Refresh can
 * also be called alone when only the collected letters have changed.
 */
#include "Game/Progression/DailyChallengeLettersDisplay.h"

#include "Game/GameClasses.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

namespace
{
// Returns null for a missing array or an index outside it, so the locked and unlocked arrays may
// be shorter than m_Letters.
template <typename T>
T* LettersDisplayAt(Managed::Array<T*>* array, int index)
{
    return array != nullptr && index >= 0 && index < array->m_Length ? (*array)[index] : nullptr;
}

void LettersDisplayShow(TMPro::TextMeshProUGUI* text, bool shown)
{
    if (OrvexEngine::Ref<TMPro::TextMeshProUGUI>(text))
        text->get_gameObject()->SetActive(shown);
}
} // namespace

void cDailyChallengeLettersDisplay::Start()
{
    // The callback captures nothing; it gets the display back as its target and checks it through
    // Ref before use.
    cDailyChallengeManager::OnWordChanged.Add(this, [](Managed::ObjectHeader* target) {
        auto* display = static_cast<cDailyChallengeLettersDisplay*>(target);
        if (OrvexEngine::Ref<cDailyChallengeLettersDisplay>(display))
            display->UpdateWord();
    });
    // The word may have been set before this display subscribed, so it is read once here as well.
    UpdateWord();
}

void cDailyChallengeLettersDisplay::UpdateWord()
{
    // Without the manager there is no word to show.
    cDailyChallengeManager* manager = cDailyChallengeManager::GetInstance();
    if (manager == nullptr)
        return;
    Managed::StringObject* word = manager->m_CurrentWord;
    const int letters = m_Letters != nullptr ? m_Letters->m_Length : 0;
    // Stops at the shorter of word and display. With "SPY" and five positions, 0 to 2 get S, P and
    // Y, while 3 and 4 keep their old texts and are hidden by Refresh.
    for (int i = 0; word != nullptr && i < word->m_Length && i < letters; ++i)
    {
        Managed::StringObject* letter = Managed::StringNewUTF16(word->Chars() + i, 1);
        for (TMPro::TextMeshProUGUI* text : {LettersDisplayAt(m_LockedLetters, i), LettersDisplayAt(m_UnlockedLetters, i)})
            if (OrvexEngine::Ref<TMPro::TextMeshProUGUI>(text))
                text->set_text(letter);
    }
    Refresh();
}

void cDailyChallengeLettersDisplay::Refresh()
{
    // Counted before the early return, so calls that change nothing are included.
    ++m_RefreshCount;
    cDailyChallengeManager* manager = cDailyChallengeManager::GetInstance();
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    cSaveDataPlayer* record = player != nullptr ? player->GetSaveData() : nullptr;
    if (manager == nullptr || m_Letters == nullptr)
        return;
    for (int i = 0; i < m_Letters->m_Length; ++i)
    {
        OrvexEngine::GameObject* letter = (*m_Letters)[i];
        if (!OrvexEngine::Ref<OrvexEngine::GameObject>(letter))
            continue;
        if (i >= manager->m_iNumOfLetters)
        {
            letter->SetActive(false);
            continue;
        }
        letter->SetActive(true);
        // Without a player record every letter of the word shows as locked.
        const bool collected = record != nullptr && record->IsDailyChallengeLetterCollected(i);
        LettersDisplayShow(LettersDisplayAt(m_UnlockedLetters, i), collected);
        LettersDisplayShow(LettersDisplayAt(m_LockedLetters, i), !collected);
    }
}

void cDailyChallengeLettersDisplay::RegisterManagedClass()
{
    using D = cDailyChallengeLettersDisplay;
    using namespace Managed;
    ClassBuilder<D>(kGameAssemblyFileName, "", "cDailyChallengeLettersDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Letters", &D::m_Letters)
        .Field("m_LockedLetters", &D::m_LockedLetters)
        .Field("m_UnlockedLetters", &D::m_UnlockedLetters)
        .Field("m_RefreshCount", &D::m_RefreshCount, kFieldPrivate | kFieldNotSerialized)
        .Method<&D::Start>("Start", kMethodPrivate)
        .Method<&D::UpdateWord>("UpdateWord")
        .Method<&D::Refresh>("Refresh")
        .Done();
}

/*
 * Takes one suggested-area popup from its showing to the player's answer. The setup step leads to
 * UpdateContentsOverride, which picks a cell, deactivates the others and writes the picked area's
 * name into the text. PurchaseArea later finds the cell by that active state, as no index is
 * stored. m_AreaString carries the name on to the analytics label, so a showing has to come before
 * either answer. OnDisable puts the token back into the text, where the next showing must find it
 * again.
 */
#include "Game/StoreFront/PopupSuggestedPurchaseArea.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/StartingAreaItem.h"
#include "Game/StoreFront/SuggestedPurchaseAnalytics.h"
#include "Game/World/AudioManager.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"

#include <string>

namespace
{
OrvexEngine::Ref<cStartingAreaItem> AreaOptionAt(Managed::Array<cStartingAreaItem*>* options, int index)
{
    return (*options)[index];
}

eEnvironment AreaEnvironmentAt(Managed::List<eEnvironment>* environments, int index)
{
    return *static_cast<eEnvironment*>(Managed::ListElementAddress(environments, index));
}

// The search resumes behind the inserted text, so a replacement that contains the token is not
// replaced again. With token "X" and replacement "XY", "aXbX" becomes "aXYbX", the search goes on
// at 3 and the result is "aXYbXY". The token must not be empty: find would match it at every
// position and the loop would not end.
void ReplaceAreaToken(std::string& text, const std::string& token, const std::string& with)
{
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
        text.replace(at, token.size(), with);
}
} // namespace

// The list has to exist from the start, because UpdateContentsOverride reads its m_Size without a
// null check and takes 0 to mean the first showing.
cPopupSuggestedPurchase_Area::cPopupSuggestedPurchase_Area()
    : m_Environments(static_cast<Managed::List<eEnvironment>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<eEnvironment>>(), 0))),
      m_StringToReplace(Managed::StringNew("")), m_OriginalString(Managed::StringNew("")),
      m_AreaString(Managed::StringNew(""))
{
}

// UpdateContents is the virtual that RegisterManagedClass ties to UpdateContentsOverride. The
// result is true even if that update returned early.
bool cPopupSuggestedPurchase_Area::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

// Tries random draws first and then an ordered scan, so the work stays bounded even when each cell
// is for the current area. Without a game manager the cells, name and text stay as they were.
void cPopupSuggestedPurchase_Area::UpdateContentsOverride()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        return;
    const eEnvironment current = game->GetCurrentStartSection();
    const int count = m_StartingAreaOptions != nullptr ? m_StartingAreaOptions->m_Length : 0;
    // A popup without area cells has nothing to show.
    if (count == 0)
        return;
    const bool firstShowing = m_Environments->m_Size == 0;
    if (firstShowing)
        for (int i = 0; i < count; ++i)
        {
            // An empty slot is recorded as NOT_SET rather than skipped, so that index i in
            // m_Environments keeps meaning cell i in m_StartingAreaOptions.
            eEnvironment environment = eEnvironment::NOT_SET;
            if (OrvexEngine::Ref<cStartingAreaItem> option = AreaOptionAt(m_StartingAreaOptions, i))
            {
                option->get_gameObject()->SetActive(true);
                environment = option->GetStartAreaEnvironmentForItem();
            }
            Managed::ListAdd(m_Environments, &environment);
        }

    int chosen = -1;
    for (int attempt = 0; attempt < 10 && chosen == -1; ++attempt)
    {
        // The draw is used directly as an index, which relies on Range leaving out its upper
        // bound. An empty slot or the current area uses up one of the ten attempts.
        const int n = OrvexEngine::Random::Range(0, count);
        OrvexEngine::Ref<cStartingAreaItem> option = AreaOptionAt(m_StartingAreaOptions, n);
        if (option && option->GetStartAreaEnvironmentForItem() != current)
            chosen = n;
    }
    // The scan takes the first recorded area that differs: with areas A, A, B and A as the current
    // one, it picks index 2. If none differs, index 0 stays and the current area is suggested
    // after all.
    if (chosen == -1)
    {
        chosen = 0;
        // Both limits are needed, as the list dates from the first showing while count is read
        // anew.
        for (int i = 0; i < m_Environments->m_Size && i < count; ++i)
            if (AreaEnvironmentAt(m_Environments, i) != current)
            {
                chosen = i;
                break;
            }
    }

    // An empty slot leaves the name of the previous showing in place.
    if (OrvexEngine::Ref<cStartingAreaItem> option = AreaOptionAt(m_StartingAreaOptions, chosen))
        m_AreaString = option->GetItemName();
    for (int i = 0; i < count; ++i)
    {
        OrvexEngine::Ref<cStartingAreaItem> option = AreaOptionAt(m_StartingAreaOptions, i);
        if (!option)
            continue;
        // This also undoes the activation of all cells on the first showing. PurchaseArea depends
        // on no other cell staying active.
        option->get_gameObject()->SetActive(i == chosen);
        if (i == chosen && firstShowing)
            option->Refresh();
    }

    if (!m_Text)
        return;
    m_OriginalString = m_Text->get_text();
    // Set before the token test, so OnDisable writes the text back whether or not a replacement
    // took place.
    m_OriginalStringRecorded = true;
    const std::string original = Managed::StringToUTF8(m_OriginalString);
    const std::string token = Managed::StringToUTF8(m_StringToReplace);
    // An empty token matches nothing (there is nothing to replace).
    if (token.empty() || original.find(token) == std::string::npos)
        return;
    std::string shown = original;
    ReplaceAreaToken(shown, token, Managed::StringToUTF8(m_AreaString));
    m_Text->set_text(Managed::StringNew(shown.c_str()));
    m_Text->ForceMeshUpdate();
}

// Buys through whichever cell is active itself, so it does nothing once OnDisable has hidden them.
// Logging and closing are left to SuccessfulPurchase.
void cPopupSuggestedPurchase_Area::PurchaseArea()
{
    const int count = m_StartingAreaOptions != nullptr ? m_StartingAreaOptions->m_Length : 0;
    for (int i = 0; i < count; ++i)
    {
        OrvexEngine::Ref<cStartingAreaItem> option = AreaOptionAt(m_StartingAreaOptions, i);
        if (option && option->get_gameObject()->get_activeSelf())
            option->PurchaseItem();
    }
}

void cPopupSuggestedPurchase_Area::SuccessfulPurchase()
{
    LogSuggestedPurchase("Area", "Area - " + Managed::StringToUTF8(m_AreaString), true);
    ClosePopup(false);
}

void cPopupSuggestedPurchase_Area::IgnorePurchase()
{
    LogSuggestedPurchase("Area", "Area: " + Managed::StringToUTF8(m_AreaString), false);
    PlaySuggestedPurchaseDeclineSound();
    ClosePopup(false);
}

void cPopupSuggestedPurchase_Area::OnDisable()
{
    const int count = m_StartingAreaOptions != nullptr ? m_StartingAreaOptions->m_Length : 0;
    for (int i = 0; i < count; ++i)
        if (OrvexEngine::Ref<cStartingAreaItem> option = AreaOptionAt(m_StartingAreaOptions, i))
            option->get_gameObject()->SetActive(false);
    // Before the first showing there is nothing to restore: the text is still the scene's.
    if (m_Text && m_OriginalStringRecorded)
        m_Text->set_text(m_OriginalString);
    cPopupBase::OnDisable();
}

void cPopupSuggestedPurchase_Area::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupSuggestedPurchase_Area;
    // These fields are run-time state and stay out of serialization; the cells, the text and the
    // token are registered without these flags.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupSuggestedPurchase_Area", cPopupBase::Class())
        .Field("m_StartingAreaOptions", &C::m_StartingAreaOptions)
        .Field("m_Environments", &C::m_Environments, state)
        .Field("m_Text", &C::m_Text)
        .Field("m_StringToReplace", &C::m_StringToReplace)
        .Field("m_OriginalString", &C::m_OriginalString, state)
        .Field("m_AreaString", &C::m_AreaString, state)
        .Field("m_OriginalStringRecorded", &C::m_OriginalStringRecorded, state)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::PurchaseArea>("PurchaseArea")
        .Method<&C::SuccessfulPurchase>("SuccessfulPurchase")
        .Method<&C::IgnorePurchase>("IgnorePurchase")
        .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
        .Done();
}

/*
 * Prepares a crate's points text afresh at each enable, reading the current perk directly from the
 * perk manager.
 */
#include "Game/Run/CratePoints.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

void cCratePoints::Awake()
{
    // Remembered once, before anything moves the text, because OnEnable puts it back here.
    m_InitialLocalPosition = get_transform()->get_localPosition();
}

void cCratePoints::OnEnable()
{
    if (!m_Text)
        return;
    int32_t points = kCratePoints;
    cCharacterPerkManager* perks = cCharacterPerkManager::GetInstance();
    // No perk manager simply means the plain 200 points. Both sides are cast so that plain
    // integers are compared.
    if (perks != nullptr && static_cast<int32_t>(perks->m_CurrentPerk) ==
                                static_cast<int32_t>(cCharacterPerkManager::PERK_TYPE_CRATES_DOUBLE_SCORE))
        points = 2 * kCratePoints;
    m_Text->SetText(Managed::StringNew("+{0}"), points);
    // Undoes any movement left from the previous showing.
    get_transform()->set_localPosition(m_InitialLocalPosition);
    m_Text->set_color(COLOR_TRANSPARENT);
    m_Text->set_hasChanged(true);
}

void cCratePoints::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCratePoints;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCratePoints", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Text", &C::m_Text)
        .Field("m_InitialLocalPosition", &C::m_InitialLocalPosition, kFieldPrivate)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Done();
}

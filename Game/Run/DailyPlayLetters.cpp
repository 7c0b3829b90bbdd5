/*
 * Reuses a single letter object, one collect effect and a table of 26 meshes for all letters of a
 * run. Awake builds them, TryPositionNewLetter hangs the letter in a section with the right mesh,
 * and collecting or resetting brings it back under this component. Two fields carry the state: the
 * object reference says whether a letter is out, and the letter value outlasts a collection until
 * the full deactivation.
 */
#include "Game/Run/DailyPlayLetters.h"

#include "Game/GameClasses.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

using OrvexEngine::Ref;

// The unused pointer only selects the overload for eLetter.
void RegisterManagedClass(eLetter*)
{
    Managed::ClassBuilder<eLetter>(kGameAssemblyFileName, "", "eLetter").Done();
}

// The 26 slots exist from construction, so Awake can fill them by index.
cDailyPlayLetters::cDailyPlayLetters()
    : m_Meshes(static_cast<Managed::Array<OrvexEngine::Mesh*>*>(
          Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Mesh>(), static_cast<int>(eLetter::COUNT))))
{
}

// Adds the letter's number to 'a', so C, which is 2, ends the path in 'c'. Meaningful for A to Z
// only; COUNT and NONE would give characters past 'z'.
std::string cDailyPlayLetters::MeshPath(eLetter letter)
{
    return std::string("Pickups/DailyPlayAlphabet/Meshes/pickup_daily_play_") +
           static_cast<char>('a' + static_cast<int32_t>(letter));
}

void cDailyPlayLetters::Awake()
{
    m_Letter = PickupInstantiate("Pickups/DailyPlayAlphabet/pickup_daily_play_letter", false);
    if (m_Letter)
    {
        // Looked up while the letter object is still on; it is switched off at the end of Awake.
        m_LetterMeshFilter = m_Letter->get_transform()->GetComponentInChildren<OrvexEngine::MeshFilter>();
        m_Letter->get_transform()->set_parent(get_transform());
    }
    // A mesh that does not load leaves its slot empty: that letter shows no mesh.
    for (int32_t i = 0; i < static_cast<int32_t>(eLetter::COUNT); ++i)
        (*m_Meshes)[i] = OrvexEngine::Resources::Load<OrvexEngine::Mesh>(
                             Managed::StringNew(MeshPath(static_cast<eLetter>(i)).c_str()))
                             .Get();
    m_PickupEffect = PickupInstantiate("Effects/PFX_pickup_collect", true);
    if (m_Letter)
        m_Letter->SetActive(false);
}

void cDailyPlayLetters::Start()
{
    PickupStartEffect(m_PickupEffect, get_transform().Get());
}

bool cDailyPlayLetters::TryPositionNewLetter(OrvexEngine::Vector3 localPosition, eLetter letter, OrvexEngine::Transform* parent)
{
    // COUNT and NONE lie above Z, so this test turns them away before they could index the mesh
    // table.
    if (letter < eLetter::A || letter > eLetter::Z || !m_Letter)
        return false;
    m_Letter->SetActive(true);
    Ref<OrvexEngine::Transform> transform = m_Letter->get_transform();
    transform->set_parent(parent);
    // Set after the parent, because the position and angles are relative to the new section.
    transform->set_localPosition(localPosition);
    transform->set_localEulerAngles(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
    m_CurrentLetterGameObject = m_Letter;
    m_CurrentLetter = letter;
    m_LetterMeshFilter->set_sharedMesh((*m_Meshes)[static_cast<int32_t>(letter)]);
    return true;
}

// After a collection m_CurrentLetter still holds the letter, so the object reference decides the
// answer.
eLetter cDailyPlayLetters::GetCurrentLetter() const
{
    return m_CurrentLetterGameObject ? m_CurrentLetter : eLetter::NONE;
}

void cDailyPlayLetters::CollectLetter()
{
    ++m_CollectLetterCalls;
    PickupPlayCollectEffect(m_PickupEffect);
    // The short form leaves the effect alone, so the one just started is not parked at once.
    DeactivateCurrentLetter(false);
}

void cDailyPlayLetters::DeactivateCurrentLetter(bool bFullDeactivation)
{
    if (m_CurrentLetterGameObject)
    {
        // Taken out of the section first, so the letter no longer hangs from it. Only the
        // reference to the placed letter is cleared; m_Letter keeps the object for the next
        // placing.
        m_CurrentLetterGameObject->get_transform()->set_parent(get_transform());
        m_CurrentLetterGameObject->SetActive(false);
        m_CurrentLetterGameObject = nullptr;
    }
    if (!bFullDeactivation)
        return;
    PickupParkEffect(m_PickupEffect, get_transform().Get());
    m_CurrentLetter = eLetter::NONE;
}

void cDailyPlayLetters::RegisterManagedClass()
{
    using namespace Managed;
    using C = cDailyPlayLetters;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    // Called for its effect, with the result dropped, ahead of the builder that takes a field of
    // this type.
    ClassOf<eLetter>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cDailyPlayLetters", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Meshes", &C::m_Meshes, hidden)
        .Field("m_Letter", &C::m_Letter, hidden)
        .Field("m_LetterMeshFilter", &C::m_LetterMeshFilter, hidden)
        .Field("m_CurrentLetterGameObject", &C::m_CurrentLetterGameObject, state)
        .Field("m_CurrentLetter", &C::m_CurrentLetter, state)
        .Field("m_PickupEffect", &C::m_PickupEffect, hidden)
        .Field("m_CollectLetterCalls", &C::m_CollectLetterCalls, state)
        .Method<&C::Awake>("Awake")
        .Method<&C::Start>("Start")
        .Method<&C::TryPositionNewLetter>("TryPositionNewLetter")
        .Method<&C::GetCurrentLetter>("GetCurrentLetter")
        .Method<&C::CollectLetter>("CollectLetter")
        .Method<&C::DeactivateCurrentLetter>("DeactivateCurrentLetter")
        .Done();
}

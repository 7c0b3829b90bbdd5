/*
 * Places and styles two kinds of shadow. The flat image takes its tilt, size and opacity from its
 * start fields, can be restyled later through the setters, and follows a point along x if it has
 * one. The other shadow copies the pelvis position each update and replaces the height by a rule
 * that depends on run or menu, alive or dead.
 */
#include "Game/Run/CharacterShadows.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <algorithm>

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

// Goes through the setters, so a missing image leaves all three without effect.
void cCharacter2DShadow::Start()
{
    SetRotation(m_StartRotation);
    SetScale(m_StartScale);
    SetAlpha(m_StartAlpha);
}

// Copies just the x in world space; height and depth stay wherever SetLocalYPos or the scene put
// them.
void cCharacter2DShadow::Update()
{
    if (!m_FollowPoint)
        return;
    Ref<OrvexEngine::Transform> self = get_transform();
    const Vector3 own = self->get_position();
    self->set_position(Vector3{m_FollowPoint->get_position().x, own.y, own.z});
}

// Changes the angle about x and writes the other two back as read.
void cCharacter2DShadow::SetRotation(float rot)
{
    if (!m_ShadowImage)
        return;
    Ref<OrvexEngine::RectTransform> rect = m_ShadowImage->get_rectTransform();
    const Vector3 angles = rect->get_localEulerAngles();
    rect->set_localEulerAngles(Vector3{rot, angles.y, angles.z});
}

void cCharacter2DShadow::SetScale(float size)
{
    if (!m_ShadowImage)
        return;
    // The size is remembered, so a call made before Start survives it. Rotation and alpha are not
    // stored, and Start replaces them with the start fields.
    m_StartScale = size;
    m_ShadowImage->get_transform()->set_localScale(Vector3{size, size, size});
}

void cCharacter2DShadow::SetAlpha(float alpha)
{
    if (!m_ShadowImage)
        return;
    // The colour is read, changed and written back whole, which keeps the image's tint.
    OrvexEngine::Color colour = m_ShadowImage->get_color();
    colour.a = alpha;
    m_ShadowImage->set_color(colour);
}

void cCharacter2DShadow::SetLocalYPos(float YPos)
{
    Ref<OrvexEngine::Transform> self = get_transform();
    const Vector3 local = self->get_localPosition();
    self->set_localPosition(Vector3{local.x, YPos, local.z});
}

void cCharacter2DShadow::RegisterManagedClass()
{
    using namespace Managed;
    using T = cCharacter2DShadow;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cCharacter2DShadow", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_FollowPoint", &T::m_FollowPoint)
        .Field("m_ShadowImage", &T::m_ShadowImage)
        .Field("m_StartRotation", &T::m_StartRotation)
        .Field("m_StartScale", &T::m_StartScale)
        .Field("m_StartAlpha", &T::m_StartAlpha)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::SetRotation>("SetRotation")
        .Method<&T::SetScale>("SetScale")
        .Method<&T::SetAlpha>("SetAlpha")
        .Method<&T::SetLocalYPos>("SetLocalYPos")
        .Done();
}

void cCharacterShadowFollow::Awake()
{
    m_GameManager = cGameManager::GetInstance();
    // Awake carries on after switching the object off, so the transform is cached in low quality
    // too.
    if (m_GameManager->m_bLowQuality)
        get_gameObject()->SetActive(false);
    selfTransform = get_transform();
}

void cCharacterShadowFollow::Update()
{
    // The pelvis supplies x and z, and its height is the input to the menu rule below.
    m_NewPosition = m_Pelvis->get_position();
    if (m_GameManager->IsRunnerMode())
        m_NewPosition.y = m_GameManager->IsRunnerAlive() ? m_DefaultPosition.y : kDeadShadowHeight;
    else
        m_NewPosition.y = std::max(m_DefaultPosition.y, m_NewPosition.y + kMenuShadowLift);
    selfTransform->set_position(m_NewPosition);
}

void cCharacterShadowFollow::RegisterManagedClass()
{
    using namespace Managed;
    using T = cCharacterShadowFollow;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cCharacterShadowFollow", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Pelvis", &T::m_Pelvis)
        .Field("m_DefaultPosition", &T::m_DefaultPosition)
        .Field("m_NewPosition", &T::m_NewPosition)
        .Field("selfTransform", &T::selfTransform)
        .Field("m_GameManager", &T::m_GameManager)
        .Method<&T::Awake>("Awake", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Done();
}

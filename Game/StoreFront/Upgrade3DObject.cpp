/*
 * Displays a gadget model for a holder object and takes it down again. Both set-up methods look
 * the gadget up and end in ShowModel, LateUpdate then places the model, and OnDisable undoes the
 * display. m_3DGameObject is set only for a copy, and it decides whether the scale is renewed with
 * each placement and whether the model is destroyed at the end.
 */
#include "Game/StoreFront/Upgrade3DObject.h"

#include "Game/GameClasses.h"
#include "Game/Run/Boost.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

void cUpgrade3DObject::Start()
{
    m_Transform = get_transform();
}

cBoost* cUpgrade3DObject::FindGadget(Managed::StringObject* storeName)
{
    // The lookup goes through the current game manager, so a missing manager gives the same null
    // as having no boosts manager.
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr || game->m_BoostsManager == nullptr)
        return nullptr;
    return game->m_BoostsManager->GetBoostGameObjectWithStoreName(storeName);
}

void cUpgrade3DObject::Setup3DObject(Managed::StringObject* storeName, bool force)
{
    // A model already held is kept, even for a different store name, unless the call is forced.
    if ((!m_3DObject || force) && cGameManager::GetInstance() != nullptr)
    {
        m_Boost = FindGadget(storeName);
        if (m_Boost)
            m_3DObject = m_Boost->get_transform();
    }
    // Also reached when the lookup was skipped, so a held model that OnDisable switched off is
    // switched on again.
    ShowModel();
}

void cUpgrade3DObject::Setup3DObjectForUnlockScreen(Managed::StringObject* storeName, bool force)
{
    // This set-up can be called before Start has run, and the copy needs the transform as its
    // parent.
    if (!m_Transform)
        m_Transform = get_transform();
    // The request is recorded before the lookup, so it counts even if no gadget is found.
    m_UnlockScreenStoreName = storeName;
    m_UnlockScreenForced = force;
    ++m_UnlockScreenSetups;
    if ((!m_3DObject || force) && cGameManager::GetInstance() != nullptr)
    {
        if (cBoost* gadget = FindGadget(storeName))
        {
            OrvexEngine::Ref<OrvexEngine::Object> copy =
                OrvexEngine::Object::Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(gadget->get_gameObject()));
            m_3DGameObject = static_cast<OrvexEngine::GameObject*>(
                OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
            m_3DObject = m_3DGameObject->get_transform();
            m_3DObject->SetParent(m_Transform, true);
            // Taken from the copy and not from the gadget found above, so that enabling and
            // animating act on the copy and leave the run's own gadget alone.
            m_Boost = m_3DGameObject->GetComponent<cBoost>();
            // The copy arrives with the gadget's layers; it and its children take this object's
            // layer instead.
            SetLayerRecursively(m_3DGameObject.Get(), get_gameObject()->get_layer());
        }
    }
    ShowModel();
}

void cUpgrade3DObject::ShowModel()
{
    if (!m_3DObject || !m_Boost)
        return;
    // The object is made active before its animation starts; OnDisable goes through the same steps
    // in reverse.
    m_3DObject->get_gameObject()->SetActive(true);
    m_Boost->EnableBoost(true, false);
    m_3DObject->set_localScale(OrvexEngine::Vector3{m_Scale, m_Scale, m_Scale});
    m_Boost->StartUIAnimation();
}

void cUpgrade3DObject::SetLayerRecursively(OrvexEngine::GameObject* obj, int32_t newLayer)
{
    if (obj == nullptr)
        return;
    OrvexEngine::Ref<OrvexEngine::GameObject> object(obj);
    if (!object)
        return;
    object->set_layer(newLayer);
    OrvexEngine::Ref<OrvexEngine::Transform> transform = object->get_transform();
    // Children are visited at every depth, so a model built from nested parts ends up wholly on
    // one layer.
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerRecursively(transform->GetChild(i)->get_gameObject().Get(), newLayer);
}

void cUpgrade3DObject::LateUpdate()
{
    if (!m_3DObject || !m_Transform)
        return;
    OrvexEngine::Vector3 position = m_3DObject->get_position();
    if (m_ForceZ)
        position.z = m_ForceZPos;
    // The holder's position is added only when the model's position differs from the one
    // remembered. With depth forced to 0, a model at (1, 2, 5) and a holder at (10, 0, 3) give
    // (11, 2, 3); (11, 2, 0) is remembered, and the next frame's reading, forced to depth 0,
    // matches it and returns here.
    if (position == m_LastPos)
        return;
    m_3DObject->set_position(position + m_Transform->get_position());
    // Compared next frame with the depth forced the same way; the true depth would never match
    // for a holder off depth 0 and the model would move by the holder's position every frame.
    m_LastPos = m_3DObject->get_position();
    if (m_ForceZ)
        m_LastPos.z = m_ForceZPos;
    // Only a copy gets its scale again here; a borrowed gadget keeps the one set in ShowModel.
    if (m_3DGameObject)
        m_3DObject->set_localScale(OrvexEngine::Vector3{m_Scale, m_Scale, m_Scale});
}

void cUpgrade3DObject::OnDisable()
{
    if (!m_3DObject || !m_Boost)
        return;
    m_Boost->StopUIAnimation();
    m_Boost->EnableBoost(false, true);
    m_3DObject->get_gameObject()->SetActive(false);
    // A borrowed gadget belongs to the run and is only switched off; a copy is destroyed, and
    // assets that nothing uses any more are then unloaded.
    if (m_3DGameObject)
    {
        OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(m_3DGameObject));
        OrvexEngine::Resources::UnloadUnusedAssets();
    }
}

void cUpgrade3DObject::RegisterManagedClass()
{
    using namespace Managed;
    using C = cUpgrade3DObject;
    // Marks run-time fields that are not serialized; the scale and the two depth settings are
    // registered without it.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cUpgrade3DObject", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Transform", &C::m_Transform, state)
        .Field("m_3DGameObject", &C::m_3DGameObject, state)
        .Field("m_3DObject", &C::m_3DObject, state)
        .Field("m_Boost", &C::m_Boost, state)
        .Field("m_Scale", &C::m_Scale)
        .Field("m_ForceZ", &C::m_ForceZ)
        .Field("m_ForceZPos", &C::m_ForceZPos)
        .Field("m_LastPos", &C::m_LastPos, state)
        .Field("m_UnlockScreenStoreName", &C::m_UnlockScreenStoreName, state)
        .Field("m_UnlockScreenForced", &C::m_UnlockScreenForced, state)
        .Field("m_UnlockScreenSetups", &C::m_UnlockScreenSetups, state)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::LateUpdate>("LateUpdate", kMethodPrivate)
        .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&C::Setup3DObject>("Setup3DObject")
        .Method<&C::Setup3DObjectForUnlockScreen>("Setup3DObjectForUnlockScreen")
        .Method<&C::SetLayerRecursively>("SetLayerRecursively")
        .Done();
}

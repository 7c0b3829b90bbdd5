/*
 * Builds the briefcase model under this object and passes signals in both directions between it
 * and the popup. Opening goes inward: OpenBriefcase fires the animator's trigger. The reveal comes
 * back outward: the clip's event reaches cMysteryBoxEvents on the model, which calls SpawnPrize
 * here, which calls RevealPrize on the popup. For that return path SetupBriefcase has to link the
 * events component to this object, and SetPopup has to name the popup, before the clip gets to its
 * event.
 */
#include "Game/StoreFront/MysteryBox3DObject.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/PopupMysteryBox.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

void cMysteryBoxEvents::StartParticles()
{
    if (m_FX)
        m_FX->Play();
}

void cMysteryBoxEvents::SpawnPrizeObject()
{
    if (m_MysteryBox3DObject)
        m_MysteryBox3DObject->SpawnPrize();
}

void cMysteryBoxEvents::SetMysteryBox3DObject(cMysteryBox3DObject* briefcase)
{
    m_MysteryBox3DObject = briefcase;
}

void cMysteryBoxEvents::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMysteryBoxEvents;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMysteryBoxEvents", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_FX", &C::m_FX)
        .Field("m_MysteryBox3DObject", &C::m_MysteryBox3DObject)
        .Method<&C::StartParticles>("StartParticles")
        .Method<&C::SpawnPrizeObject>("SpawnPrizeObject")
        .Method<&C::SetMysteryBox3DObject>("SetMysteryBox3DObject")
        .Done();
}

// Runs on each enable but makes a copy only when there is none. With m_bDestroyOnDisable off, a
// second enable finds the old model and just places and links it again.
void cMysteryBox3DObject::SetupBriefcase()
{
    if (!m_3DGameObject && m_BriefcasePrefab)
    {
        OrvexEngine::Ref<OrvexEngine::Object> copy = Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(m_BriefcasePrefab));
        // Instantiate hands back the general Object type, so the copy is checked against
        // GameObject before it is kept.
        m_3DGameObject = static_cast<OrvexEngine::GameObject*>(
            OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
    }
    if (!m_3DGameObject)
        return;
    OrvexEngine::Ref<OrvexEngine::Transform> briefcase = m_3DGameObject->get_transform();
    // The parent comes first, because the local position, angles and scale below are measured
    // against it.
    briefcase->set_parent(get_transform());
    briefcase->set_localPosition(OrvexEngine::Vector3{0.0f, 0.0f, -1000.0f});
    briefcase->set_localEulerAngles(OrvexEngine::Vector3{0.0f, 180.0f, 0.0f});
    briefcase->set_localScale(OrvexEngine::Vector3{250.0f, 250.0f, 250.0f});
    // Done once the model is in place, and for its children too, since a camera draws by layer and
    // each child has its own.
    SetLayerRecursively(m_3DGameObject.Get(), get_gameObject()->get_layer());
    m_bObjectAnimator = m_3DGameObject->GetComponent<OrvexEngine::Animator>();
    // The trigger is kept as a hash, so OpenBriefcase does not need the name string again.
    if (m_bObjectAnimator)
        m_ID_OpenBriefcaseAnim = OrvexEngine::Animator::StringToHash(Managed::StringNew("mystery_briefcase_open"));
    // The return link for the clip's events; a model without the component still opens but never
    // reports back.
    if (OrvexEngine::Ref<cMysteryBoxEvents> events = m_3DGameObject->GetComponent<cMysteryBoxEvents>())
        events->m_MysteryBox3DObject = this;
}

// Without the flag the model and its animator are kept for the next enable.
void cMysteryBox3DObject::OnDisable()
{
    if (!m_bDestroyOnDisable)
        return;
    if (m_3DGameObject)
        Destroy(OrvexEngine::Ref<OrvexEngine::Object>(m_3DGameObject));
    // The next enable builds a new one.
    m_3DGameObject = nullptr;
    m_bObjectAnimator = nullptr;
    // Asked for after both references are dropped, so this component no longer holds on to the
    // model.
    OrvexEngine::Resources::UnloadUnusedAssets();
}

void cMysteryBox3DObject::SetPopup(cPopupMysteryBox* popup)
{
    m_Popup = popup;
}

// Does nothing until SetupBriefcase has found an animator, so it belongs after the enable.
void cMysteryBox3DObject::OpenBriefcase()
{
    if (m_bObjectAnimator)
        m_bObjectAnimator->SetTrigger(m_ID_OpenBriefcaseAnim);
}

void cMysteryBox3DObject::SpawnPrize()
{
    if (m_Popup)
        m_Popup->RevealPrize();
}

// Depth first: an object gets the layer, then each child does the same for its own subtree. A root
// with two children, one of which has a child, makes four calls that set a layer. Any layer a
// child had before is overwritten.
void cMysteryBox3DObject::SetLayerRecursively(OrvexEngine::GameObject* obj, int32_t layer)
{
    // The raw pointer is wrapped so that the test below also covers an engine object that has been
    // destroyed, not only null.
    OrvexEngine::Ref<OrvexEngine::GameObject> object(obj);
    if (!object)
        return;
    object->set_layer(layer);
    OrvexEngine::Ref<OrvexEngine::Transform> transform = object->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerRecursively(transform->GetChild(i)->get_gameObject().Get(), layer);
}

void cMysteryBox3DObject::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMysteryBox3DObject;
    // Marks what is built or linked at run time; the prefab and m_bDestroyOnDisable are left out
    // because they are settings.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMysteryBox3DObject", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_3DGameObject", &C::m_3DGameObject, state)
        .Field("m_BriefcasePrefab", &C::m_BriefcasePrefab)
        .Field("m_bDestroyOnDisable", &C::m_bDestroyOnDisable)
        .Field("m_bObjectAnimator", &C::m_bObjectAnimator, state)
        .Field("m_ID_OpenBriefcaseAnim", &C::m_ID_OpenBriefcaseAnim, state)
        .Field("m_Popup", &C::m_Popup, state)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&C::SetupBriefcase>("SetupBriefcase")
        .Method<&C::SetPopup>("SetPopup")
        .Method<&C::OpenBriefcase>("OpenBriefcase")
        .Method<&C::SpawnPrize>("SpawnPrize")
        .Method<&C::SetLayerRecursively>("SetLayerRecursively")
        .Done();
}

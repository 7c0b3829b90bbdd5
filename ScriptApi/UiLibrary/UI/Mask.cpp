/*
 * Turns the graphic on a game object into a mask for what lies below it. Enabling, disabling or a
 * change of the sibling graphic leads to NotifyMaskStateChanged, which flags the canvas renderer,
 * marks the graphic's material dirty and tells the maskable components underneath.
 * GetModifiedMaterial then supplies a copy of the base material whose colour mask decides whether
 * the mask graphic itself is seen. The mask owns that copy in m_RenderMaterial and destroys it on
 * the next request or when disabled.
 */
#include "ScriptApi/UiLibrary/UI/Mask.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/HideFlags.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/GraphicInterfaces.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"
#include "ScriptApi/UiLibrary/UI/MaskInterfaces.h"
#include "ScriptApi/UiLibrary/UI/Misc.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// All four colour channels written.
constexpr int32_t kColorMaskAll = 15;

// In the data segment, which the collector scans.
Managed::StringObject* s_ColorMaskName = nullptr;

// Null becomes an empty string, so names can be joined into messages without a test at each use.
std::string TextOf(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
} // namespace

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    // The flag is written into the material copy when that is made, so a change shows only after
    // the graphic has asked for its material again.
    m_ShowMaskGraphic = value;
    if (Ref<Graphic> graphic = get_graphic())
        Graphic::CallSetMaterialDirty(graphic.Get());
}

Ref<Graphic> Mask::get_graphic()
{
    // The test also fails for a destroyed graphic, so a replacement is looked up on the next call.
    // Finding none is not remembered, and the search is then repeated each time.
    if (!m_Graphic)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

Ref<RectTransform> Mask::get_rectTransform()
{
    // Here the raw pointer is compared, so the lookup stops once a rect has been found.
    if (m_RectTransform.Get() == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

bool Mask::MaskEnabled()
{
    // An active mask without a graphic answers false, since there is nothing to mask with.
    return EventSystems::UIBehaviour::CallIsActive(this) && static_cast<bool>(get_graphic());
}

void Mask::OnSiblingGraphicEnabledDisabled()
{
    // A graphic that comes or goes changes the answer of MaskEnabled although the mask's own state
    // stays the same, so everything below must be told.
    NotifyMaskStateChanged();
}

bool Mask::IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera)
{
    // Tests the rectangle, not the shape the graphic draws.
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

Ref<Material> Mask::GetModifiedMaterial(Ref<Material> baseMaterial)
{
    // Runs before the active test, so an inactive mask keeps no copy and an active one has at most
    // one. It destroys the material returned by the previous call, so callers must not hold on to
    // that one.
    ClearCachedMaterial();
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return baseMaterial;
    Material* copy = Material::New(baseMaterial.Get());
    m_RenderMaterial = copy;
    const std::string name = "Mask  (" + TextOf(baseMaterial->get_name()) + ")";
    copy->set_name(Managed::StringNew(name.c_str()));
    // Keeps the copy out of saved scenes and out of the automatic unloading of unused assets,
    // which is why ClearCachedMaterial has to destroy it explicitly.
    copy->set_hideFlags(HideFlags::HideAndDontSave);
    // Created on first use and then shared, so later requests allocate no new string for the
    // property name.
    if (s_ColorMaskName == nullptr)
        s_ColorMaskName = Managed::StringNew("_ColorMask");
    // A shown mask graphic writes 15, all channels; a hidden one writes 0, so it is still drawn
    // but leaves no colour.
    if (copy->HasProperty(s_ColorMaskName))
        copy->SetInt(s_ColorMaskName, m_ShowMaskGraphic ? kColorMaskAll : 0);
    else
    {
        // Only a warning: the copy is returned all the same, but m_ShowMaskGraphic has no effect
        // on it.
        const std::string message =
            "Material " + TextOf(baseMaterial->ToString()) + " doesn't have color mask";
        Debug::LogWarning(Managed::StringNew(message.c_str()), baseMaterial.Get());
    }
    return m_RenderMaterial;
}

void Mask::ClearCachedMaterial()
{
    if (m_RenderMaterial)
        Misc::DestroyImmediate(m_RenderMaterial);
    // Leaves no reference to the destroyed copy, so a repeated call does nothing.
    m_RenderMaterial = nullptr;
}

void Mask::NotifyMaskStateChanged()
{
    if (Ref<Graphic> graphic = get_graphic())
    {
        // The active state alone is enough here, as the graphic, the other half of MaskEnabled,
        // has just been found.
        graphic->get_canvasRenderer()->set_isMask(EventSystems::UIBehaviour::CallIsActive(this));
        Graphic::CallSetMaterialDirty(graphic.Get());
    }
    ComponentListPool::ListType* components = ComponentListPool::Get();
    // The false leaves out inactive children. All components are fetched and then sorted by
    // interface below.
    GetComponentsInChildren<Component>(false, components);
    Ref<GameObject> own = get_gameObject();
    Managed::ClassRecord* maskable = Managed::ClassOf<IMaskable>();
    for (int32_t i = 0; i < components->m_Size; ++i)
    {
        Component* component = *static_cast<Component**>(Managed::ListElementAddress(components, i));
        // The search includes the mask's own game object; its components are skipped, so only
        // descendants hear of the change.
        if (component == nullptr || component->get_gameObject() == own)
            continue;
        if (auto* target = static_cast<IMaskable*>(Managed::ObjectIsInstance(component, maskable)))
            IMaskable::ParentMaskStateChanged(target);
    }
    ComponentListPool::Release(components);
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    NotifyMaskStateChanged();
}

void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    // The copy is dropped before the graphic is marked dirty. When the graphic asks again, an
    // inactive mask hands back the base material unchanged.
    ClearCachedMaterial();
    NotifyMaskStateChanged();
}

void Mask::RegisterManagedClass()
{
    using namespace Managed;
    using M = Mask;
    // Only m_ShowMaskGraphic gets this attribute and is saved; the other three fields are caches
    // that are filled again on demand.
    ClassRecord* stored = ClassOf<SerializeField>();
    // The callbacks are virtual so that a derived class can override them, and protected so that
    // outside code does not call them.
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    ClassBuilder<M>(kUiAssemblyFileName, kUiNamespace, "Mask", ClassOf<EventSystems::UIBehaviour>())
        .Interface(ClassOf<IMask>())
        .Interface(ClassOf<IGraphicEnabledDisabled>())
        .Interface(ClassOf<ICanvasRaycastFilter>())
        .Interface(ClassOf<IMaterialModifier>())
        .Field("m_ShowMaskGraphic", &M::m_ShowMaskGraphic, kFieldPrivate, {stored})
        .Field("m_RenderMaterial", &M::m_RenderMaterial, kFieldPrivate)
        .Field("m_Graphic", &M::m_Graphic, kFieldPrivate)
        .Field("m_RectTransform", &M::m_RectTransform, kFieldPrivate)
        .Method<&M::OnEnable>("OnEnable", callback)
        .Method<&M::OnDisable>("OnDisable", callback)
        .Method<&M::MaskEnabled>("MaskEnabled", member)
        .Method<&M::OnSiblingGraphicEnabledDisabled>("OnSiblingGraphicEnabledDisabled", member)
        .Method<&M::IsRaycastLocationValid>("IsRaycastLocationValid", member)
        .Method<&M::GetModifiedMaterial>("GetModifiedMaterial", member)
        .Method<&M::get_showMaskGraphic>("get_showMaskGraphic")
        .Method<&M::set_showMaskGraphic>("set_showMaskGraphic")
        .Method<&M::get_graphic>("get_graphic")
        .Method<&M::get_rectTransform>("get_rectTransform")
        .Method<&M::NotifyMaskStateChanged>("NotifyMaskStateChanged", EventSystems::kMethodProtected)
        .Method<&M::ClearCachedMaterial>("ClearCachedMaterial", EventSystems::kMethodProtected)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine

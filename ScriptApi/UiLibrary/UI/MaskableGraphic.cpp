/*
 * Chooses the material a graphic draws with, depending on the masks above it. Notices such as
 * enabling, re-parenting or a changed mask only set a flag; the walk up the hierarchy waits for
 * the next get_material, which refreshes the depth and then takes a stencil variant from the
 * shared cache if it holds none. Dirtying the material gives that variant back, so the next read
 * asks again with the current base material and depth. Both walks borrow their component list from
 * the pool and return it.
 */
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"
#include "ScriptApi/UiLibrary/UI/MaskInterfaces.h"
#include "ScriptApi/UiLibrary/UI/StencilMaterial.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// The list holds Component pointers and the helper gives the address of a slot, hence the extra
// dereference. The cast holds only for a list filled by MasksOf; the index is not checked here.
IMask* ListedMask(ComponentListPool::ListType* list, int32_t i)
{
    return reinterpret_cast<IMask*>(*static_cast<Component**>(Managed::ListElementAddress(list, i)));
}

// The transform's own components that implement IMask, into `list`.
void MasksOf(Transform* transform, ComponentListPool::ListType* list)
{
    transform->GetComponents(Binding::TypeOfClass(Managed::ClassOf<IMask>()), list);
}
} // namespace

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    Graphic::CallSetMaterialDirty(this);
}

Ref<Material> MaskableGraphic::get_material()
{
    // Has to come first: the mask flag and the depth read below are valid only after it.
    UpdateInternalState();
    if (!m_IncludeForMasking)
        return Graphic::get_material();
    // Depth 3 gives (1 << 3) - 1 = 7, the three lowest bits; depth 8 gives 255. If the only masks
    // above are disabled, the depth is 0 and the reference is 0.
    if (!m_MaskMaterial)
        m_MaskMaterial = StencilMaterial::Add(Graphic::get_material(), (1 << m_StencilValue) - 1);
    // A plain reference test: a held variant stands even if something destroyed it.
    return m_MaskMaterial.Get() != nullptr ? m_MaskMaterial : Graphic::get_material();
}

void MaskableGraphic::SetMaterialDirty()
{
    Graphic::SetMaterialDirty();
    // The variant was made from the old base material and depth, so it must not outlive the
    // marking.
    ClearMaskMaterial();
}

void MaskableGraphic::ParentMaskStateChanged()
{
    // Set before the dirtying, so that a material read made during it already recalculates.
    m_ShouldRecalculate = true;
    Graphic::CallSetMaterialDirty(this);
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_ShouldRecalculate = true;
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    // A disabled graphic keeps no reference in the shared cache.
    ClearMaskMaterial();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    m_ShouldRecalculate = true;
}

void MaskableGraphic::UpdateInternalState()
{
    if (!m_ShouldRecalculate)
        return;
    // The two results differ: the depth counts enabled masks, while the flag below is set by the
    // nearest ancestor with a mask component, enabled or not.
    m_StencilValue = GetStencilForGraphic();
    m_IncludeForMasking = false;
    if (m_Maskable)
    {
        ComponentListPool::ListType* components = ComponentListPool::Get();
        // The walk starts at the parent, so a mask on this very object does not clip its own
        // graphic.
        for (Ref<Transform> t = get_transform()->get_parent(); t; t = t->get_parent())
        {
            MasksOf(t.Get(), components);
            if (components->m_Size > 0)
            {
                m_IncludeForMasking = true;
                break;
            }
        }
        ComponentListPool::Release(components);
    }
    // Cleared last: if a mask's managed code raises during the walk, the next read tries again.
    m_ShouldRecalculate = false;
}

int32_t MaskableGraphic::GetStencilForGraphic()
{
    int32_t depth = 0;
    ComponentListPool::ListType* components = ComponentListPool::Get();
    for (Ref<Transform> t = get_transform()->get_parent(); t; t = t->get_parent())
    {
        // One list serves every ancestor, so the count relies on GetComponents replacing the
        // previous contents.
        MasksOf(t.Get(), components);
        for (int32_t i = 0; i < components->m_Size; ++i)
        {
            if (IMask::MaskEnabled(ListedMask(components, i)))
            {
                // The break makes two enabled masks on one object count once. A ninth masked
                // ancestor leaves the depth at 8.
                depth = std::clamp(depth + 1, 0, kMaxStencilDepth);
                break;
            }
        }
    }
    ComponentListPool::Release(components);
    return depth;
}

void MaskableGraphic::ClearMaskMaterial()
{
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
}

void MaskableGraphic::RegisterManagedClass()
{
    using namespace Managed;
    using M = MaskableGraphic;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    // The overrides are registered as virtual under their managed names, which is how calls made
    // through Graphic reach them.
    ClassBuilder<M>(kUiAssemblyFileName, kUiNamespace, "MaskableGraphic", ClassOf<Graphic>(),
                    kTypeAttrPublic | kTypeAttrAbstract)
        .Interface(ClassOf<IMaskable>())
        .Field("m_Maskable", &M::m_Maskable, kFieldPrivate)
        .Field("m_MaskMaterial", &M::m_MaskMaterial, kFieldPrivate)
        .Field("m_IncludeForMasking", &M::m_IncludeForMasking, kFieldPrivate)
        .Field("m_StencilValue", &M::m_StencilValue, kFieldPrivate)
        .Field("m_ShouldRecalculate", &M::m_ShouldRecalculate, kFieldPrivate)
        .Method<&M::OnEnable>("OnEnable", callback)
        .Method<&M::OnDisable>("OnDisable", callback)
        .Method<&M::OnTransformParentChanged>("OnTransformParentChanged", callback)
        .Method<&M::SetMaterialDirty>("SetMaterialDirty", member)
        .Method<&M::get_material>("get_material", member)
        .Method<&M::set_material>("set_material", member)
        .Method<&M::ParentMaskStateChanged>("ParentMaskStateChanged", member)
        .Method<&M::get_maskable>("get_maskable")
        .Method<&M::set_maskable>("set_maskable")
        .Method<&M::UpdateInternalState>("UpdateInternalState", EventSystems::kMethodProtected)
        .Method<&M::GetStencilForGraphic>("GetStencilForGraphic", EventSystems::kMethodProtected)
        .Method<&M::ClearMaskMaterial>("ClearMaskMaterial", EventSystems::kMethodProtected)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine

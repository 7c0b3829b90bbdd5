#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
void MaskableGraphic::RegisterManagedClass()
{
    using namespace Managed;
    using M = MaskableGraphic;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    ClassBuilder<M>(kUiAssemblyFileName, kUiNamespace, "MaskableGraphic", ClassOf<Graphic>(),
                    kTypeAttrPublic | kTypeAttrAbstract)
        .Field("m_Maskable", &M::m_Maskable, kFieldPrivate)
        .Field("m_MaskMaterial", &M::m_MaskMaterial, kFieldPrivate)
        .Field("m_IncludeForMasking", &M::m_IncludeForMasking, kFieldPrivate)
        .Field("m_StencilValue", &M::m_StencilValue, kFieldPrivate)
        .Field("m_ShouldRecalculate", &M::m_ShouldRecalculate, kFieldPrivate)
        .Method<&M::SetMaterialDirty>("SetMaterialDirty", member)
        .Method<&M::get_material>("get_material", member)
        .Method<&M::set_material>("set_material", member)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine

/*
 * Connects an effect's lifecycle to the graphic beside it: both callbacks go through
 * SetGraphicVerticesDirty, which gets its target from the lazily filled cache in get_graphic.
 */
#include "ScriptApi/UiLibrary/UI/BaseVertexEffect.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/GraphicInterfaces.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
Ref<Graphic> BaseVertexEffect::get_graphic()
{
    if (!m_Graphic)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseVertexEffect::SetGraphicVerticesDirty()
{
    if (Ref<Graphic> graphic = get_graphic())
        Graphic::CallSetVerticesDirty(graphic.Get());
}

void BaseVertexEffect::OnEnable()
{
    UIBehaviour::OnEnable();
    SetGraphicVerticesDirty();
}

void BaseVertexEffect::OnDisable()
{
    // Done before the base class's disabling step, the reverse of the order in OnEnable. An
    // override of either callback has to call this one, or the graphic keeps its old vertices.
    SetGraphicVerticesDirty();
    UIBehaviour::OnDisable();
}

void BaseVertexEffect::RegisterManagedClass()
{
    using namespace Managed;
    using E = BaseVertexEffect;
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    ClassBuilder<E> builder(kUiAssemblyFileName, kUiNamespace, "BaseVertexEffect",
                            ClassOf<EventSystems::UIBehaviour>(), kTypeAttrPublic | kTypeAttrAbstract);
    // ModifyVertices is declared without a body and the class is registered as abstract, so a
    // concrete effect has to supply the method that edits the list.
    builder.Interface(ClassOf<IVertexModifier>())
        .Field("m_Graphic", &E::m_Graphic, kFieldPrivate)
        .Method<&E::get_graphic>("get_graphic", EventSystems::kMethodProtected)
        .Method<&E::OnEnable>("OnEnable", callback)
        .Method<&E::OnDisable>("OnDisable", callback)
        .MethodDeclaration("ModifyVertices", kMethodPublic | kMethodVirtual | kMethodAbstract, false,
                           {TypeOf<Managed::List<UIVertex>*>()}, TypeOf<void>());
    builder.Done();
}
} // namespace UI
} // namespace OrvexEngine

#pragma once
// The hooks a graphic calls on the other components of its game object, in component order: a
// material modifier replaces the material it renders with (masks), a vertex modifier edits the
// vertex list it built (shadows, outlines), and a graphic-enabled listener hears when the graphic
// was enabled or disabled. Managed interfaces of OrvexEngine.UI; the statics run an implementer's
// method by virtual dispatch, a managed exception raises.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Canvas.h"

namespace OrvexEngine
{
struct Material;

namespace UI
{
using VertexList = Managed::List<UIVertex>;

struct IMaterialModifier : Managed::ObjectHeader
{
    static Material* GetModifiedMaterial(IMaterialModifier* modifier, Material* baseMaterial);

    static void RegisterManagedClass();
};

struct IVertexModifier : Managed::ObjectHeader
{
    static void ModifyVertices(IVertexModifier* modifier, VertexList* verts);

    static void RegisterManagedClass();
};

struct IGraphicEnabledDisabled : Managed::ObjectHeader
{
    static void OnSiblingGraphicEnabledDisabled(IGraphicEnabledDisabled* listener);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine

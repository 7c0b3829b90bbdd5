#pragma once
// PositionAsUV1: a vertex effect that copies each vertex's local x and y into its second texture
// coordinate, for shaders that shade by position.

#include "ScriptApi/UiLibrary/UI/BaseVertexEffect.h"

namespace OrvexEngine
{
namespace UI
{
struct PositionAsUV1 : BaseVertexEffect
{
    void ModifyVertices(Managed::List<UIVertex>* verts);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine

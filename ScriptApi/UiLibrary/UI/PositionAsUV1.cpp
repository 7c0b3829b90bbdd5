/*
 * Overwrites the second texture coordinate of the vertices in a list, in place, while the effect
 * is active.
 */
#include "ScriptApi/UiLibrary/UI/PositionAsUV1.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
void PositionAsUV1::ModifyVertices(Managed::List<UIVertex>* verts)
{
    // An inactive effect leaves the list as it came.
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    for (int32_t i = 0; i < verts->m_Size; ++i)
    {
        // The address points into the list's own storage, so the write needs no copy back. A
        // vertex at (12, -5, 0) gets uv1 (12, -5).
        auto* vertex = static_cast<UIVertex*>(Managed::ListElementAddress(verts, i));
        vertex->uv1 = Vector2(vertex->position.x, vertex->position.y);
    }
}

void PositionAsUV1::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<PositionAsUV1>(kUiAssemblyFileName, kUiNamespace, "PositionAsUV1",
                                ClassOf<BaseVertexEffect>())
        .Method<&PositionAsUV1::ModifyVertices>("ModifyVertices", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine

/*
 * Turns a list of UI vertices into the same geometry with tinted, shifted copies drawn beneath it.
 * The setters change the effect's settings and mark the graphic's vertices dirty; when the mesh is
 * rebuilt, ModifyVertices passes the list to ApplyShadow, once for Shadow and four times for
 * Outline. Each pass leaves an untouched copy of its range at the end of the list, and Outline
 * relies on this to feed the next pass.
 */
#include "ScriptApi/UiLibrary/UI/Shadow.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/UiLibrary/UI/Internal/ManagedListEdits.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>

namespace OrvexEngine
{
namespace UI
{
void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    SetGraphicVerticesDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    // Clamping comes before the comparison, so asking for 700 when 600 is already stored counts as
    // no change.
    value.x = std::clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = std::clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    if (m_EffectDistance == value)
        return;
    m_EffectDistance = value;
    SetGraphicVerticesDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    SetGraphicVerticesDirty();
}

void Shadow::ApplyShadow(Managed::List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    const int32_t count = verts->m_Size;
    // Checked before anything is written, so a raise leaves the list as it was. An empty range
    // with a start of zero or more passes, and the loop then does nothing.
    if (start < 0 || (start < end && end > count))
        Managed::RaiseFromName("System", "ArgumentOutOfRangeException",
                               "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (ListCapacity(verts) < count * 2)
        ListReserve(verts, count * 2);
    // At most `count` appends after the raise: they fit, so the items stay where they are.
    auto* items = reinterpret_cast<UIVertex*>(verts->m_Items->Data());
    int32_t size = count;
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex vt = items[i];
        // The plain vertex is appended before `vt` is altered, since slot i is about to be
        // overwritten by the shadow.
        items[size++] = vt;
        vt.position.x += x;
        vt.position.y += y;
        Color32 shadowColor = color;
        // Multiplies the two alphas on a 0..255 scale: 128 and 128 give 16384 / 255, which
        // truncates to 64. It must read vt.color before the tint replaces it.
        if (m_UseGraphicAlpha)
            shadowColor.a = uint8_t((int32_t(shadowColor.a) * int32_t(vt.color.a)) / 255);
        vt.color = shadowColor;
        items[i] = vt;
    }
    // The version advances by one for each appended vertex, as separate appends would make it do.
    verts->m_Version += size - count;
    verts->m_Size = size;
}

void Shadow::ModifyVertices(Managed::List<UIVertex>* verts)
{
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    ApplyShadow(verts, Color32(m_EffectColor), 0, verts->m_Size, m_EffectDistance.x, m_EffectDistance.y);
}

void Outline::ModifyVertices(Managed::List<UIVertex>* verts)
{
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    const Color32 color(m_EffectColor);
    const float x = m_EffectDistance.x;
    const float y = m_EffectDistance.y;
    // Taken once, because the list grows by n in each pass. With 4 vertices the ranges are 0..4,
    // 4..8, 8..12 and 12..16, and the list ends with 20, the plain vertices in the last 4 slots.
    // Each range is the plain copy that the pass before appended.
    const int32_t n = verts->m_Size;
    ApplyShadow(verts, color, 0, n, x, y);
    ApplyShadow(verts, color, n, 2 * n, x, -y);
    ApplyShadow(verts, color, 2 * n, 3 * n, -x, y);
    ApplyShadow(verts, color, 3 * n, 4 * n, -x, -y);
}

void Shadow::RegisterManagedClass()
{
    using namespace Managed;
    using S = Shadow;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    ClassBuilder<S>(kUiAssemblyFileName, kUiNamespace, "Shadow", ClassOf<BaseVertexEffect>())
        .Field("m_EffectColor", &S::m_EffectColor, kFieldPrivate, {stored})
        .Field("m_EffectDistance", &S::m_EffectDistance, kFieldPrivate, {stored})
        .Field("m_UseGraphicAlpha", &S::m_UseGraphicAlpha, kFieldPrivate, {stored})
        .Method<&S::get_effectColor>("get_effectColor")
        .Method<&S::set_effectColor>("set_effectColor")
        .Method<&S::get_effectDistance>("get_effectDistance")
        .Method<&S::set_effectDistance>("set_effectDistance")
        .Method<&S::get_useGraphicAlpha>("get_useGraphicAlpha")
        .Method<&S::set_useGraphicAlpha>("set_useGraphicAlpha")
        .Method<&S::ApplyShadow>("ApplyShadow", EventSystems::kMethodProtected)
        .Method<&S::ModifyVertices>("ModifyVertices", member)
        .Done();
}

// Names Shadow as the base class, so the fields and setters registered there are not repeated;
// only the override is added.
void Outline::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Outline>(kUiAssemblyFileName, kUiNamespace, "Outline", ClassOf<Shadow>())
        .Method<&Outline::ModifyVertices>("ModifyVertices", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine

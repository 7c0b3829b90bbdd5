/*
 * Builds the single quad of a raw image and sizes its rect to the texture. Both the quad and the
 * native size start from the texel count of the shown part, taken from whatever texture the
 * overridable get_mainTexture returns. The setters only mark vertices or material dirty; the quad
 * itself is made when OnFillVBO is called.
 */
#include "ScriptApi/UiLibrary/UI/RawImage.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
// The texels of the shown part, rounded.
void ShownTexels(Texture* texture, Rect uv, int32_t& w, int32_t& h)
{
    // A texture 256 wide shown with a uv width of 0.5 gives 128 texels; a uv width of 2, which
    // repeats it, gives 512.
    w = Mathf::RoundToInt(float(texture->get_width()) * uv.get_width());
    h = Mathf::RoundToInt(float(texture->get_height()) * uv.get_height());
}

// An odd count is padded to the next even one. An empty axis (0 texels, or a flipped one of -1)
// pads to 0: its fraction is 0 instead of 0 / 0, so no NaN corner reaches the canvas.
float CoveredFraction(int32_t n)
{
    // 7 texels pad to 8 and cover 7 / 8 = 0.875 of the axis; 8 stay 8 and cover all of it.
    const int32_t padded = (n & 1) == 0 ? n : n + 1;
    return padded != 0 ? float(n) / float(padded) : 0.0f;
}
} // namespace

void RawImage::set_texture(Ref<Texture> value)
{
    if (m_Texture == value)
        return;
    m_Texture = value;
    // The vertices depend on the texture too, because its size decides how much of the rect the
    // quad covers.
    Graphic::CallSetVerticesDirty(this);
    Graphic::CallSetMaterialDirty(this);
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect == value)
        return;
    m_UVRect = value;
    // The uv rectangle goes only into the vertices, so the material stays as it is.
    Graphic::CallSetVerticesDirty(this);
}

Ref<Texture> RawImage::get_mainTexture()
{
    return m_Texture ? m_Texture : Ref<Texture>(s_WhiteTexture);
}

void RawImage::SetNativeSize()
{
    // With no texture assigned this is the white texture, and the rect then takes that texture's
    // size.
    Ref<Texture> texture = Graphic::CallGetMainTexture(this);
    if (!texture)
        return;
    int32_t w = 0;
    int32_t h = 0;
    ShownTexels(texture.Get(), m_UVRect, w, h);
    Ref<RectTransform> rect = get_rectTransform();
    // With both anchors at one point sizeDelta is the size itself; with stretched anchors it would
    // be added to the anchored span.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(float(w), float(h)));
}

void RawImage::OnFillVBO(Managed::List<UIVertex>* vbo)
{
    Ref<Texture> texture = Graphic::CallGetMainTexture(this);
    if (!texture)
        return;
    int32_t w = 0;
    int32_t h = 0;
    ShownTexels(texture.Get(), m_UVRect, w, h);
    Ref<RectTransform> rectTransform = get_rectTransform();
    const Vector2 pivot = rectTransform->get_pivot();
    const Rect rect = rectTransform->get_rect();
    const float fx = CoveredFraction(w);
    const float fy = CoveredFraction(h);
    // The corners are relative to the pivot. A rect 100 wide with pivot 0.5 and fx 0.875 runs from
    // -50 to 37.5.
    const float x0 = (0.0f - pivot.x) * rect.get_width();
    const float y0 = (0.0f - pivot.y) * rect.get_height();
    const float x1 = (fx - pivot.x) * rect.get_width();
    const float y1 = (fy - pivot.y) * rect.get_height();

    // The list is emptied first, so the quad replaces earlier contents instead of adding to them.
    Managed::ListClear(vbo);
    UIVertex vert = UIVertex::simpleVert;
    vert.color = Color32(m_Color);
    const struct
    {
        // The corners go round the quad from its minimum corner, up the left side first. The uv
        // rectangle is used whole even when the quad covers less than the rect.
        float x, y, u, v;
    } corners[4] = {{x0, y0, m_UVRect.get_xMin(), m_UVRect.get_yMin()},
                    {x0, y1, m_UVRect.get_xMin(), m_UVRect.get_yMax()},
                    {x1, y1, m_UVRect.get_xMax(), m_UVRect.get_yMax()},
                    {x1, y0, m_UVRect.get_xMax(), m_UVRect.get_yMin()}};
    for (const auto& c : corners)
    {
        vert.position = Vector3(c.x, c.y, 0.0f);
        vert.uv0 = Vector2(c.u, c.v);
        Managed::ListAdd(vbo, &vert);
    }
}

void RawImage::RegisterManagedClass()
{
    using namespace Managed;
    using R = RawImage;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    // Only the two fields marked with the stored attribute are the image's own saved state; the
    // masking fields come from the base class.
    ClassBuilder<R>(kUiAssemblyFileName, kUiNamespace, "RawImage", ClassOf<MaskableGraphic>())
        .Field("m_Texture", &R::m_Texture, kFieldPrivate, {stored})
        .Field("m_UVRect", &R::m_UVRect, kFieldPrivate, {stored})
        .Method<&R::get_mainTexture>("get_mainTexture", member)
        .Method<&R::OnFillVBO>("OnFillVBO", callback)
        .Method<&R::SetNativeSize>("SetNativeSize", member)
        .Method<&R::get_texture>("get_texture")
        .Method<&R::set_texture>("set_texture")
        .Method<&R::get_uvRect>("get_uvRect")
        .Method<&R::set_uvRect>("set_uvRect")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine

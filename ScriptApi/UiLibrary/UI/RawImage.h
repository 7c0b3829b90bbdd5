#pragma once
// RawImage: a maskable graphic that shows a whole texture, or a rectangle of it in normalized
// texture coordinates, stretched over its rect as one quad; any Texture, no slicing or filling.
// Without a texture it draws a quad of its colour (the graphics' white texture). On an axis whose
// shown texel count n is odd the quad covers n / (n + 1) of the rect from its minimum edge; an
// empty uv rectangle gives an empty quad on that axis.

#include "ScriptApi/Rect.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"

namespace OrvexEngine
{
namespace UI
{
struct RawImage : MaskableGraphic
{
    Ref<Texture> m_Texture;
    Rect m_UVRect{0.0f, 0.0f, 1.0f, 1.0f};

    Ref<Texture> get_texture() const { return m_Texture; }
    // A texture equal to the current one (engine object equality) changes nothing; otherwise the
    // vertices and the material are dirtied.
    void set_texture(Ref<Texture> value);
    Rect get_uvRect() const { return m_UVRect; }
    // An equal rectangle changes nothing; otherwise the vertices are dirtied.
    void set_uvRect(Rect value);

    // The texture, else the graphics' white texture.
    Ref<Texture> get_mainTexture();
    // Collapses the anchors to anchorMin and sizes the rect to the shown texels.
    void SetNativeSize();
    void OnFillVBO(Managed::List<UIVertex>* vbo);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine

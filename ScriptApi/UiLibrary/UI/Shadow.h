#pragma once
// Shadow and Outline: vertex effects that draw tinted copies of a graphic's geometry beneath it,
// moved by the effect distance in the graphic's local space. Shadow adds one copy, Outline four
// (one towards each diagonal). The copies come first in the list, so they draw first; the
// vertices as they were follow them. The distance is clamped to -600..600 per axis.

#include "ScriptApi/Color.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/UiLibrary/UI/BaseVertexEffect.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct Shadow : BaseVertexEffect
{
    static constexpr float kMaxEffectDistance = 600.0f;

    Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 m_EffectDistance{1.0f, -1.0f};
    bool m_UseGraphicAlpha = true;

    Color get_effectColor() const { return m_EffectColor; }
    // Stores and dirties the graphic's vertices, equal or not.
    void set_effectColor(Color value);
    Vector2 get_effectDistance() const { return m_EffectDistance; }
    // Clamped first; a distance equal to the stored one (vector equality) dirties nothing.
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() const { return m_UseGraphicAlpha; }
    // Stores and dirties the graphic's vertices, equal or not.
    void set_useGraphicAlpha(bool value);

    void ModifyVertices(Managed::List<UIVertex>* verts);

protected:
    // Appends the vertices start..end-1 unchanged and turns the originals in place into their
    // shadow copies: moved by (x, y), in `color`, whose alpha is scaled by each vertex's alpha when
    // the graphic's alpha is used. The capacity is raised once, to twice the count, beforehand.
    void ApplyShadow(Managed::List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x,
                     float y);

public:
    static void RegisterManagedClass();
};

struct Outline : Shadow
{
    void ModifyVertices(Managed::List<UIVertex>* verts);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine

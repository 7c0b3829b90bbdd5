#pragma once
// SpriteState: the sprites a selectable's image shows in its highlighted, pressed and disabled
// states, a serialized value type. The normal state has none: it clears the override.

#include "ScriptApi/Ref.h"

namespace OrvexEngine
{
struct Sprite;

namespace UI
{
struct SpriteState
{
    Ref<Sprite> m_HighlightedSprite;
    Ref<Sprite> m_PressedSprite;
    Ref<Sprite> m_DisabledSprite;

    Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(Ref<Sprite> value) { m_HighlightedSprite = value; }
    Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
    void set_pressedSprite(Ref<Sprite> value) { m_PressedSprite = value; }
    Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
    void set_disabledSprite(Ref<Sprite> value) { m_DisabledSprite = value; }

    static void RegisterManagedClass();
};

inline bool operator==(const SpriteState& a, const SpriteState& b)
{
    return a.m_HighlightedSprite.Get() == b.m_HighlightedSprite.Get() &&
           a.m_PressedSprite.Get() == b.m_PressedSprite.Get() &&
           a.m_DisabledSprite.Get() == b.m_DisabledSprite.Get();
}
} // namespace UI
} // namespace OrvexEngine

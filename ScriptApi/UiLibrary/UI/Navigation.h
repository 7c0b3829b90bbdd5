#pragma once
// Navigation: how a selectable moves the selection on arrow moves, a serialized value type. The
// mode values double as flags of the automatic search (1 allows left and right, 2 up and down);
// the four links serve only the explicit mode.

#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct Selectable;

struct Navigation
{
    enum class Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4,
    };

    Mode m_Mode = Mode::Automatic;
    Ref<Selectable> m_SelectOnUp;
    Ref<Selectable> m_SelectOnDown;
    Ref<Selectable> m_SelectOnLeft;
    Ref<Selectable> m_SelectOnRight;

    Mode get_mode() const { return m_Mode; }
    void set_mode(Mode value) { m_Mode = value; }
    Ref<Selectable> get_selectOnUp() const { return m_SelectOnUp; }
    void set_selectOnUp(Ref<Selectable> value) { m_SelectOnUp = value; }
    Ref<Selectable> get_selectOnDown() const { return m_SelectOnDown; }
    void set_selectOnDown(Ref<Selectable> value) { m_SelectOnDown = value; }
    Ref<Selectable> get_selectOnLeft() const { return m_SelectOnLeft; }
    void set_selectOnLeft(Ref<Selectable> value) { m_SelectOnLeft = value; }
    Ref<Selectable> get_selectOnRight() const { return m_SelectOnRight; }
    void set_selectOnRight(Ref<Selectable> value) { m_SelectOnRight = value; }
    // Automatic, no links.
    static Navigation get_defaultNavigation() { return Navigation{}; }

    static void RegisterManagedClass();
};
void RegisterManagedClass(Navigation::Mode*);

// Field by field, the links by reference (a destroyed link is not the same as null here).
inline bool operator==(const Navigation& a, const Navigation& b)
{
    return a.m_Mode == b.m_Mode && a.m_SelectOnUp.Get() == b.m_SelectOnUp.Get() &&
           a.m_SelectOnDown.Get() == b.m_SelectOnDown.Get() &&
           a.m_SelectOnLeft.Get() == b.m_SelectOnLeft.Get() &&
           a.m_SelectOnRight.Get() == b.m_SelectOnRight.Get();
}
} // namespace UI
} // namespace OrvexEngine

#include "Runtime/IMGUI/GUIStyle.h"

#include <cassert>

GUIStyle::GUIStyle() = default;

GUIStyleState& GUIStyle::State(int index)
{
    return const_cast<GUIStyleState&>(static_cast<const GUIStyle*>(this)->State(index));
}

const GUIStyleState& GUIStyle::State(int index) const
{
    assert(index >= 0 && index < kStateCount);
    const GUIStyleState* const states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                                      &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return *states[index];
}

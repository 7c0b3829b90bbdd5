/*
 * Holds four managed string pointers behind plain accessors: a setter swaps the pointer and does
 * nothing else, so code that has already read or fired a trigger is not told of the change. The
 * default names are compile-time C strings, separate from the managed strings an instance carries.
 */
#pragma once
// AnimationTriggers: the animator trigger names of a selectable's four states, stored with it.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
namespace UI
{
struct AnimationTriggers : Managed::ObjectHeader
{
    static constexpr const char* kDefaultNormalAnimName = "Normal";
    // The constant says Selected, but its text is "Highlighted", the word that the matching field
    // and accessors use.
    static constexpr const char* kDefaultSelectedAnimName = "Highlighted";
    static constexpr const char* kDefaultPressedAnimName = "Pressed";
    static constexpr const char* kDefaultDisabledAnimName = "Disabled";

    // Each setter stores what it is given without a test, so a reader can meet null here.
    Managed::StringObject* m_NormalTrigger;
    Managed::StringObject* m_HighlightedTrigger;
    Managed::StringObject* m_PressedTrigger;
    Managed::StringObject* m_DisabledTrigger;

    AnimationTriggers();
    // A constructed record with the default names.
    static AnimationTriggers* New();

    Managed::StringObject* get_normalTrigger() const { return m_NormalTrigger; }
    void set_normalTrigger(Managed::StringObject* value) { m_NormalTrigger = value; }
    Managed::StringObject* get_highlightedTrigger() const { return m_HighlightedTrigger; }
    void set_highlightedTrigger(Managed::StringObject* value) { m_HighlightedTrigger = value; }
    Managed::StringObject* get_pressedTrigger() const { return m_PressedTrigger; }
    void set_pressedTrigger(Managed::StringObject* value) { m_PressedTrigger = value; }
    Managed::StringObject* get_disabledTrigger() const { return m_DisabledTrigger; }
    void set_disabledTrigger(Managed::StringObject* value) { m_DisabledTrigger = value; }

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine

#pragma once
// OrvexEngine.GUILayout: the automatically placed controls. Each asks GUILayoutUtility for its
// rectangle (the dummy one while the Layout event records) and then runs the GUI control of the
// same name on it; groups open rows and columns. The option factories make the per-control size
// and stretch requests. Static only, no state; GUI code on the main thread, in the same call
// sequence in every event of a pass.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct GUIContent;
struct GUILayoutOption;
struct GUIStyle;

struct GUILayout : Managed::ObjectHeader
{
    using OptionArray = Managed::Array<GUILayoutOption*>;

    static void Label(Managed::StringObject* text, OptionArray* options);
    static void DoLabel(GUIContent* content, GUIStyle* style, OptionArray* options);
    static bool Button(Managed::StringObject* text, OptionArray* options);
    static bool DoButton(GUIContent* content, GUIStyle* style, OptionArray* options);
    static Managed::StringObject* TextField(Managed::StringObject* text, GUIStyle* style, OptionArray* options);
    // A focused field is measured with the pending composition string appended, but edits only
    // the committed text; returns the (possibly edited) text.
    static Managed::StringObject* DoTextField(Managed::StringObject* text, int32_t maxLength, bool multiline,
                                              GUIStyle* style, OptionArray* options);
    // A fixed-size entry of the space style along the open group's direction, 0 across it.
    static void Space(float pixels);
    // A zero-size space of stretch weight 10000 along the open group's direction.
    static void FlexibleSpace();
    static void BeginHorizontal(OptionArray* options);
    // A box is drawn over the row unless both the style and the content are the `none` ones.
    static void BeginHorizontal(GUIContent* content, GUIStyle* style, OptionArray* options);
    static void EndHorizontal();
    static void BeginVertical(OptionArray* options);
    // A box is drawn over the column whenever the style is not `none`.
    static void BeginVertical(GUIContent* content, GUIStyle* style, OptionArray* options);
    static void EndVertical();

    static GUILayoutOption* Width(float width);
    static GUILayoutOption* Height(float height);
    static GUILayoutOption* MinWidth(float minWidth);
    // The integer 1 or 0.
    static GUILayoutOption* ExpandWidth(bool expand);
    static GUILayoutOption* ExpandHeight(bool expand);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine

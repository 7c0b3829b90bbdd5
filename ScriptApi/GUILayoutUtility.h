#pragma once
// OrvexEngine.GUILayoutUtility: the two-pass protocol of automatically placed controls. In a
// Layout event the GUILayout calls record a tree of groups and entries (recording calls return
// the dummy rectangle (0, 0, 1, 1)); at the end of that event Layout measures and places the
// tree; every other event of the same GUI owner walks the same tree with per-group cursors and
// gets the rectangles placed. One recorded tree per GUI owner and one per GUI window, selected by
// integer ID in two maps (owner and window IDs never share a cache); caches live for the run.
// Replay errors are managed exceptions that end the GUI pass. Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Rect.h"

#include <cstdint>

namespace Managed
{
struct StackObject;
struct IntDictionaryObject;
} // namespace Managed

namespace OrvexEngine
{
struct GUIContent;
struct GUILayoutEntry;
struct GUILayoutGroup;
struct GUILayoutOption;
struct GUIStyle;

// The recorded tree of one ID: its root, the groups opened and not closed yet (the root at the
// bottom) and the container of free-floating groups. A new cache pushes its new root.
struct LayoutCache : Managed::ObjectHeader
{
    GUILayoutGroup* topLevel;
    Managed::StackObject* layoutGroups;
    GUILayoutGroup* windows;

    LayoutCache();
    static LayoutCache* New();
    static void RegisterManagedClass();
};

struct GUILayoutUtility : Managed::ObjectHeader
{
    using OptionArray = Managed::Array<GUILayoutOption*>;

    // Owner caches and window caches, by ID; the working cache shares the references of the one
    // selected last (its topLevel is the innermost open group during a pass).
    static Managed::IntDictionaryObject* storedLayouts;
    static Managed::IntDictionaryObject* storedWindows;
    static LayoutCache* current;
    static Rect kDummyRect;
    static GUIStyle* s_SpaceStyle;

    // The cache of `instanceID` in the window or owner map (made on first use); current then
    // shares its three references.
    static LayoutCache* SelectIDList(int32_t instanceID, bool isWindow);
    // A Layout event starts a new tree for the owner; any other event replays the recorded one.
    static void Begin(int32_t instanceID);
    // The same for a window: the new root takes the window's style, ID and options.
    static void BeginWindow(int32_t windowID, GUIStyle* style, OptionArray* options);
    // Does nothing.
    static void EndGroup(Managed::StringObject* groupName);
    // Layout and Used events create and append a group of `LayoutType` (a System.Type); the
    // others reopen the recorded one (System.ArgumentException "GUILayout: Mismatched
    // LayoutGroup." + the event type name where a leaf was recorded). The group becomes current.
    static GUILayoutGroup* BeginLayoutGroup(GUIStyle* style, OptionArray* options, Managed::ObjectHeader* LayoutType);
    // Pops the innermost group (an empty stack raises System.InvalidOperationException).
    static void EndLayoutGroup();
    // A new instance through the parameterless constructor; a type not derived from
    // GUILayoutGroup raises System.ArgumentException "LayoutType needs to be of type GUILayoutGroup".
    static GUILayoutGroup* CreateGUILayoutGroupInstanceOfType(Managed::ObjectHeader* LayoutType);

    static Rect GetRect(GUIContent* content, GUIStyle* style, OptionArray* options);
    static Rect GetRect(GUIContent* content, GUIStyle* style);
    static Rect GetRect(float width, float height, GUIStyle* style, OptionArray* options);
    // Layout records an entry (a word-wrap sizer for height-on-width styles) and returns the dummy
    // rectangle; Used returns it without moving a cursor; the others return the next entry's rect.
    static Rect DoGetRect(GUIContent* content, GUIStyle* style, OptionArray* options);
    static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                          OptionArray* options);
    // The one style that marks spaces, with stretch width off on every read.
    static GUIStyle* get_spaceStyle();

    // End of a Layout event: an owner's root is measured and placed at (0, 0), capped to the
    // screen; a window's root against its window; then the free-floating groups.
    static void Layout();
    static void LayoutFromEditorWindow();
    static void LayoutFreeGroup(GUILayoutGroup* toplevel);
    static void LayoutSingleGroup(GUILayoutGroup* i);

    // The GUI window list's rectangle of `windowID`, (0, 0, 0, 0) for none; moving stores a
    // changed rectangle so the window's next show call keeps it.
    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect r);
    static void INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, Rect* r);

    static void RegisterManagedClass();

private:
    static void EnsureClassInitialised();
};
} // namespace OrvexEngine

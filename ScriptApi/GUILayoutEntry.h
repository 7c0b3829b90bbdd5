#pragma once
// The nodes of the automatic layout tree: GUILayoutEntry (a leaf with size limits and stretch
// weights), GUILayoutGroup (a row or column sharing its rectangle among its children),
// GUIWordWrapSizer (a leaf whose height follows its width) and GUIScrollGroup (a group whose
// content may exceed its room). A tree is laid out by CalcWidth, SetHorizontal, CalcHeight and
// SetVertical in that order, so wrapped text is measured at its placed width.
//
// The layout operations are managed virtual methods (margin, CalcWidth, CalcHeight, SetHorizontal,
// SetVertical, ApplyStyleSettings, ApplyOptions, after the object's ToString), so a group class
// registered by a caller overrides them by name. The public members dispatch on the object's
// runtime class; the Entry.../Group.../Sizer.../Scroll... members are the bodies each class
// registers, callable as the base behaviour. Float32 arithmetic throughout; positions accumulate
// unrounded and are rounded (halves away from zero) only where they are handed to a child.
// Main thread only.

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Rect.h"

#include <cstdint>

namespace Managed
{
struct ClassRecord;
}

namespace OrvexEngine
{
struct GUIContent;
struct GUILayoutOption;
struct GUIStyle;
struct RectOffset;

using GUILayoutOptionArray = Managed::Array<GUILayoutOption*>;

struct GUILayoutEntry : Managed::ObjectHeader
{
    float minWidth = 0.0f;
    float maxWidth = 0.0f;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    Rect rect{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t stretchWidth = 0;
    int32_t stretchHeight = 0;
    GUIStyle* m_Style = nullptr;

    static inline Rect kDummyRect{0.0f, 0.0f, 1.0f, 1.0f};
    static inline int32_t indent = 0;

    // The managed object's construction leaves the style to the constructors below (the style
    // setter dispatches, which needs the object's class): sizes 0, `none` of GUIStyle applied.
    GUILayoutEntry();

    // Sizes, then the style (null becomes `none`) through the style setter.
    void Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style);
    // Sizes, the style (null raises NullReferenceException), then ApplyOptions.
    void Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style, GUILayoutOptionArray* options);
    static GUILayoutEntry* New(float minW, float maxW, float minH, float maxH, GUIStyle* style);
    static GUILayoutEntry* New(float minW, float maxW, float minH, float maxH, GUIStyle* style,
                               GUILayoutOptionArray* options);

    GUIStyle* get_style() { return m_Style; }
    // Stores the style and applies its settings (dispatched).
    void set_style(GUIStyle* value);

    // Dispatched on the runtime class.
    RectOffset* get_margin();
    void CalcWidth();
    void CalcHeight();
    void SetHorizontal(float x, float width);
    void SetVertical(float y, float height);
    void ApplyStyleSettings(GUIStyle* style);
    void ApplyOptions(GUILayoutOptionArray* options);
    Managed::StringObject* ToString();

    // The entry's own bodies.
    RectOffset* EntryMargin();
    void EntryCalcWidth() {}
    void EntryCalcHeight() {}
    void EntrySetHorizontal(float x, float width);
    void EntrySetVertical(float y, float height);
    void EntryApplyStyleSettings(GUIStyle* style);
    void EntryApplyOptions(GUILayoutOptionArray* options);
    // "{1}-{0} (x:{2}-{3}, y:{4}-{5})" after `indent` spaces, then the size ranges.
    Managed::StringObject* EntryToString();

    static void RegisterManagedClass();
};

struct GUILayoutGroup : GUILayoutEntry
{
    Managed::List<GUILayoutEntry*>* entries = nullptr;
    bool isVertical = true;
    bool resetCoords = false;
    float spacing = 0.0f;
    bool sameSize = true; // declared, never read
    bool isWindow = false;
    int32_t windowID = -1;
    int32_t cursor = 0;
    int32_t stretchableCountX = 100;
    int32_t stretchableCountY = 100;
    bool userSpecifiedWidth = false;  // set by height options
    bool userSpecifiedHeight = false; // set by width options
    float childMinWidth = 100.0f;
    float childMaxWidth = 100.0f;
    float childMinHeight = 100.0f;
    float childMaxHeight = 100.0f;
    RectOffset* m_Margin = nullptr;

    // An empty column with the `none` style (the managed parameterless constructor).
    GUILayoutGroup();
    static GUILayoutGroup* New();
    // The registered class, for group classes that derive from it.
    static Managed::ClassRecord* Class();

    void Add(GUILayoutEntry* entry);
    void ResetCursor() { cursor = 0; }
    // The child at `cursor`, advancing it; past the last child raises ArgumentException
    // "Getting control N's position in a group with only M controls when doing <raw type>\nAborting".
    GUILayoutEntry* GetNext();
    int32_t Count() const;
    GUILayoutEntry* EntryAt(int32_t index) const;

    // The group's bodies (registered as its overrides).
    RectOffset* GroupMargin() { return m_Margin; }
    void GroupCalcWidth();
    void GroupCalcHeight();
    void GroupSetHorizontal(float x, float width);
    void GroupSetVertical(float y, float height);
    void GroupApplyStyleSettings(GUIStyle* style);
    void GroupApplyOptions(GUILayoutOptionArray* options);
    // The entry's line, " Margins: ", childMinHeight, " {\n", the children four spaces deeper, "}".
    Managed::StringObject* GroupToString();

    static void RegisterManagedClass();
};

struct GUIWordWrapSizer : GUILayoutEntry
{
    GUIContent* content = nullptr;
    float forcedMinHeight = 0.0f;
    float forcedMaxHeight = 0.0f;

    GUIWordWrapSizer() = default;
    void Construct(GUIStyle* style, GUIContent* content, GUILayoutOptionArray* options);
    static GUIWordWrapSizer* New(GUIStyle* style, GUIContent* content, GUILayoutOptionArray* options);

    void SizerCalcWidth();
    void SizerCalcHeight();

    static void RegisterManagedClass();
};

struct GUIScrollGroup : GUILayoutGroup
{
    float calcMinWidth = 0.0f;
    float calcMaxWidth = 0.0f;
    float calcMinHeight = 0.0f;
    float calcMaxHeight = 0.0f;
    float clientWidth = 0.0f;
    float clientHeight = 0.0f;
    bool allowHorizontalScroll = true;
    bool allowVerticalScroll = true;
    bool needsHorizontalScrollbar = false;
    bool needsVerticalScrollbar = false;
    GUIStyle* horizontalScrollbar = nullptr;
    GUIStyle* verticalScrollbar = nullptr;

    GUIScrollGroup() = default;
    static GUIScrollGroup* New();

    void ScrollCalcWidth();
    void ScrollSetHorizontal(float x, float width);
    void ScrollCalcHeight();
    void ScrollSetVertical(float y, float height);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine

#pragma once
// The scripts' GUI styles and their parts. A GUIStyle owns one native style record (the
// immediate-mode GUI's GUIStyle): the Init native makes it, the finalizer frees it through the
// Cleanup native. GUIStyleState and RectOffset wrap either a record of their own (made by Init,
// freed by their finalizer) or a part inside a style; a wrapper of a part keeps its style, so the
// style's record outlives it. Finalizers run on the collector's thread and free only the plain
// record they own. Drawing and measuring go through the GUI's natives; main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct Font;
struct GUIContent;
struct GUIStyle;
struct Texture2D;

enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};
void RegisterManagedClass(ImagePosition*);

// One state of a style (normal, hover, ...): its background and text colour.
struct GUIStyleState : Managed::ObjectHeader
{
    void* m_Ptr;                // the native state record; an IntPtr to scripts
    GUIStyle* m_SourceStyle;    // the style whose state this is; null for a record of its own
    Ref<Texture2D> m_Background; // the background as found when the wrapper was made

    // A state of its own: no background, text colour (0, 0, 0, 1).
    GUIStyleState();
    ~GUIStyleState();
    GUIStyleState(const GUIStyleState&) = delete;
    GUIStyleState& operator=(const GUIStyleState&) = delete;

    static GUIStyleState* New();
    // The wrapper of the native state at `source`, inside `sourceStyle`'s record.
    static GUIStyleState* New(GUIStyle* sourceStyle, void* source);

    // The native record's background (a Texture2D wrapper), or null.
    Ref<Texture2D> GetBackgroundInternal();
    void set_textColor(Color value);

    static void RegisterManagedClass();
};

// Four int sides (left, right, top, bottom); a record of its own is all zeros at creation.
struct RectOffset : Managed::ObjectHeader
{
    void* m_Ptr;             // the native record; an IntPtr to scripts
    GUIStyle* m_SourceStyle; // the style whose offset this is; null for a record of its own

    RectOffset();
    ~RectOffset();
    RectOffset(const RectOffset&) = delete;
    RectOffset& operator=(const RectOffset&) = delete;

    // A new offset with all four sides 0.
    static RectOffset* New();
    static RectOffset* New(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // The wrapper of the native offset at `source`, inside `sourceStyle`'s record.
    static RectOffset* New(GUIStyle* sourceStyle, void* source);

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    // left + right, and top + bottom.
    int32_t get_horizontal();
    int32_t get_vertical();
    // (x + left, y + top, width - left - right, height - top - bottom), unclamped.
    Rect Remove(Rect rect);
    // "RectOffset (l:{0} r:{1} t:{2} b:{3})".
    Managed::StringObject* ToString();

    static void RegisterManagedClass();
};

struct GUIStyle : Managed::ObjectHeader
{
    void* m_Ptr; // the native style record; an IntPtr to scripts
    GUIStyleState* m_Normal;
    GUIStyleState* m_Hover;
    GUIStyleState* m_Active;
    GUIStyleState* m_Focused;
    GUIStyleState* m_OnNormal;
    GUIStyleState* m_OnHover;
    GUIStyleState* m_OnActive;
    GUIStyleState* m_OnFocused;
    RectOffset* m_Border;
    RectOffset* m_Padding;
    RectOffset* m_Margin;
    RectOffset* m_Overflow;
    Ref<Font> m_FontInternal;

    static inline bool showKeyboardFocus = true;
    static inline GUIStyle* s_None = nullptr;

    // A default native style.
    GUIStyle();
    ~GUIStyle();
    GUIStyle(const GUIStyle&) = delete;
    GUIStyle& operator=(const GUIStyle&) = delete;

    static GUIStyle* New();

    Managed::StringObject* get_name();
    void set_name(Managed::StringObject* value);

    // The state and offset wrappers, made on first access.
    GUIStyleState* get_normal();
    GUIStyleState* get_hover();
    GUIStyleState* get_active();
    GUIStyleState* get_focused();
    GUIStyleState* get_onNormal();
    GUIStyleState* get_onHover();
    GUIStyleState* get_onActive();
    GUIStyleState* get_onFocused();
    RectOffset* get_border();
    RectOffset* get_margin();
    RectOffset* get_padding();
    RectOffset* get_overflow();

    ImagePosition get_imagePosition();
    bool get_wordWrap();
    float get_fixedWidth();
    float get_fixedHeight();
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    // The font's line height rounded to the nearest integer, halves away from zero.
    float get_lineHeight();
    // Fixed height 0, word wrap on and not image-only.
    bool get_isHeightDependantOnWidth();

    // The empty style, made on first use.
    static GUIStyle* get_none();

    void Draw(Rect position, GUIContent* content, int32_t controlID);
    // A null content logs "Style.Draw may not be called with GUIContent that is null." and draws
    // nothing.
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on);
    Vector2 CalcSize(GUIContent* content);
    float CalcHeight(GUIContent* content, float width);
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    // The GUI's default font becomes `font`, or the built-in font for null.
    static void SetDefaultFont(Ref<Font> font);
    // "GUIStyle '{0}'" with the name.
    Managed::StringObject* ToString();

    // Nothing to refresh: the wrappers read the record itself.
    void InternalOnAfterDeserialize() {}

    static void RegisterManagedClass();
};
} // namespace OrvexEngine

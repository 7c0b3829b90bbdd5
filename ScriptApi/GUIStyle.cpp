/*
 * Forwards the script-side styles, their states and their edge offsets to the engine's GUI natives
 * through call slots keyed by signature strings, and registers the classes with the managed
 * runtime. A style's constructor has Init set up the native record; the state and offset getters
 * then fetch a pointer to a part of that record by index and cache one wrapper per part. Property
 * calls hand the native the wrapper object, while line height, drawing and measuring hand it
 * m_Ptr, so m_Ptr must be set before those run. A wrapper with a source style borrows its record
 * and skips cleanup; one without a source style frees its own.
 */
#include "ScriptApi/GUIStyle.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cmath>

namespace OrvexEngine
{
namespace
{
using StyleSelf = ScriptingObjectPtr;

// The string names the managed method with its parameter types, and the template argument is the
// C++ shape of the same call. The two must agree: changing one without the other would pass
// arguments the native does not expect.
InternalCallSlot<void(StyleSelf)> s_StyleInit{"OrvexEngine.GUIStyle::Init()"};
InternalCallSlot<void(StyleSelf)> s_StyleCleanup{"OrvexEngine.GUIStyle::Cleanup()"};
InternalCallSlot<ScriptingStringPtr(StyleSelf)> s_StyleGetName{"OrvexEngine.GUIStyle::get_name()"};
InternalCallSlot<void(StyleSelf, ScriptingStringPtr)> s_StyleSetName{"OrvexEngine.GUIStyle::set_name(System.String)"};
// Takes a state index from 0 to 7 and gives the address of that state within the style's record.
InternalCallSlot<void*(StyleSelf, int32_t)> s_StyleGetStatePtr{"OrvexEngine.GUIStyle::GetStyleStatePtr(System.Int32)"};
InternalCallSlot<void*(StyleSelf, int32_t)> s_StyleGetOffsetPtr{"OrvexEngine.GUIStyle::GetRectOffsetPtr(System.Int32)"};
InternalCallSlot<int32_t(StyleSelf)> s_StyleGetImagePosition{"OrvexEngine.GUIStyle::get_imagePosition()"};
InternalCallSlot<bool(StyleSelf)> s_StyleGetWordWrap{"OrvexEngine.GUIStyle::get_wordWrap()"};
InternalCallSlot<float(StyleSelf)> s_StyleGetFixedWidth{"OrvexEngine.GUIStyle::get_fixedWidth()"};
InternalCallSlot<float(StyleSelf)> s_StyleGetFixedHeight{"OrvexEngine.GUIStyle::get_fixedHeight()"};
InternalCallSlot<bool(StyleSelf)> s_StyleGetStretchWidth{"OrvexEngine.GUIStyle::get_stretchWidth()"};
InternalCallSlot<void(StyleSelf, bool)> s_StyleSetStretchWidth{"OrvexEngine.GUIStyle::set_stretchWidth(System.Boolean)"};
InternalCallSlot<bool(StyleSelf)> s_StyleGetStretchHeight{"OrvexEngine.GUIStyle::get_stretchHeight()"};
InternalCallSlot<void(StyleSelf, bool)> s_StyleSetStretchHeight{"OrvexEngine.GUIStyle::set_stretchHeight(System.Boolean)"};
// From here on several natives take the record pointer instead of the wrapper object, matching
// System.IntPtr in the signature; their callers pass m_Ptr.
InternalCallSlot<float(void*)> s_StyleGetLineHeight{"OrvexEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)"};
// A managed by-reference parameter (Rect&) is a pointer here, so callers need a native local whose
// address they can pass.
InternalCallSlot<void(void*, Rectf*, ScriptingObjectPtr, int32_t, bool)> s_StyleDraw2{
    "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OrvexEngine.Rect&,OrvexEngine.GUIContent,"
    "System.Int32,System.Boolean)"};
InternalCallSlot<void(ScriptingObjectPtr)> s_StyleSetDefaultFont{"OrvexEngine.GUIStyle::SetDefaultFont(OrvexEngine.Font)"};
InternalCallSlot<void(void*, Rectf*, ScriptingObjectPtr, int32_t, Vector2f*)> s_StyleGetCursorPixelPosition{
    "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,OrvexEngine.Rect&,"
    "OrvexEngine.GUIContent,System.Int32,OrvexEngine.Vector2&)"};
InternalCallSlot<void(void*, ScriptingObjectPtr, Vector2f*)> s_StyleCalcSize{
    "OrvexEngine.GUIStyle::Internal_CalcSize(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&)"};
InternalCallSlot<float(void*, ScriptingObjectPtr, float)> s_StyleCalcHeight{
    "OrvexEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,OrvexEngine.GUIContent,System.Single)"};
InternalCallSlot<void(void*, ScriptingObjectPtr, float*, float*)> s_StyleCalcMinMaxWidth{
    "OrvexEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,OrvexEngine.GUIContent,System.Single&,"
    "System.Single&)"};

InternalCallSlot<void(StyleSelf)> s_StateInit{"OrvexEngine.GUIStyleState::Init()"};
InternalCallSlot<void(StyleSelf)> s_StateCleanup{"OrvexEngine.GUIStyleState::Cleanup()"};
InternalCallSlot<ScriptingObjectPtr(StyleSelf)> s_StateGetBackground{"OrvexEngine.GUIStyleState::GetBackgroundInternal()"};
// The color goes by address, as Color& in the signature says.
InternalCallSlot<void(StyleSelf, ColorRGBAf*)> s_StateSetTextColor{
    "OrvexEngine.GUIStyleState::INTERNAL_set_textColor(OrvexEngine.Color&)"};

InternalCallSlot<void(StyleSelf)> s_OffsetInit{"OrvexEngine.RectOffset::Init()"};
InternalCallSlot<void(StyleSelf)> s_OffsetCleanup{"OrvexEngine.RectOffset::Cleanup()"};
InternalCallSlot<int32_t(StyleSelf)> s_OffsetGetLeft{"OrvexEngine.RectOffset::get_left()"};
InternalCallSlot<void(StyleSelf, int32_t)> s_OffsetSetLeft{"OrvexEngine.RectOffset::set_left(System.Int32)"};
InternalCallSlot<int32_t(StyleSelf)> s_OffsetGetRight{"OrvexEngine.RectOffset::get_right()"};
InternalCallSlot<void(StyleSelf, int32_t)> s_OffsetSetRight{"OrvexEngine.RectOffset::set_right(System.Int32)"};
InternalCallSlot<int32_t(StyleSelf)> s_OffsetGetTop{"OrvexEngine.RectOffset::get_top()"};
InternalCallSlot<void(StyleSelf, int32_t)> s_OffsetSetTop{"OrvexEngine.RectOffset::set_top(System.Int32)"};
InternalCallSlot<int32_t(StyleSelf)> s_OffsetGetBottom{"OrvexEngine.RectOffset::get_bottom()"};
InternalCallSlot<void(StyleSelf, int32_t)> s_OffsetSetBottom{"OrvexEngine.RectOffset::set_bottom(System.Int32)"};
InternalCallSlot<int32_t(StyleSelf)> s_OffsetGetHorizontal{"OrvexEngine.RectOffset::get_horizontal()"};
InternalCallSlot<int32_t(StyleSelf)> s_OffsetGetVertical{"OrvexEngine.RectOffset::get_vertical()"};
// The rectangle goes in by address but the result comes back by value, unlike the cursor and size
// natives, which write through an out pointer.
InternalCallSlot<Rectf(StyleSelf, Rectf*)> s_OffsetRemove{
    "OrvexEngine.RectOffset::INTERNAL_CALL_Remove(OrvexEngine.RectOffset,OrvexEngine.Rect&)"};

// Copies position and size, not two corners: the third and fourth values are width and height even
// though the first two fields are called m_XMin and m_YMin.
Rectf GUIStyleNativeRect(Rect r)
{
    return Rectf(r.m_XMin, r.m_YMin, r.m_Width, r.m_Height);
}

// Converts to the base object pointer the slots expect, in one place, so that every drawing and
// measuring call passes its content in the same way.
ScriptingObjectPtr GUIStyleContentObject(GUIContent* content)
{
    return content;
}

// The native state indices of m_Normal .. m_OnFocused and offset indices of border, margin,
// padding and overflow.
enum : int32_t
{
    // These numbers follow the native order, in which margin (1) comes before padding (2). The
    // fields of GUIStyle are declared with m_Padding before m_Margin, so an index must not be
    // derived from field order.
    kGUIStyleBorderIndex = 0,
    kGUIStyleMarginIndex = 1,
    kGUIStylePaddingIndex = 2,
    kGUIStyleOverflowIndex = 3,
};
} // namespace

// An enum cannot have a static member function, so the overload is chosen by the pointer's type;
// the argument is unnamed and its value is never read.
void RegisterManagedClass(ImagePosition*)
{
    Managed::ClassBuilder<ImagePosition>(kEngineAssemblyFileName, kEngine, "ImagePosition", nullptr, kSealed).Done();
}

// --- GUIStyleState -------------------------------------------------------------------------------

GUIStyleState::GUIStyleState()
{
    // Init receives the wrapper itself, not a record pointer. No source style is set here, and the
    // destructor relies on that: a null m_SourceStyle marks the record as this object's own.
    s_StateInit(this);
}

// The outer lambda captures nothing and gets the object back as its base header, hence the cast;
// the inner one captures the typed pointer for the protected cleanup.
GUIStyleState::~GUIStyleState()
{
    // A state of a style lives in the style's record; only a record of its own is freed.
    RunFinalizerOnCollectorThread(
        [](Managed::ObjectHeader* object) {
            auto* state = static_cast<GUIStyleState*>(object);
            // For a state fetched through a style, m_Ptr points into the middle of the style's
            // record. Freeing it here would release memory the style still uses and later cleans
            // up itself.
            FinalizeProtected(state, [state] {
                if (state->m_SourceStyle == nullptr)
                    s_StateCleanup(state);
            });
        },
        this);
}

GUIStyleState* GUIStyleState::New()
{
    // Goes through the constructor, so Init makes a record for the new object.
    return static_cast<GUIStyleState*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUIStyleState>()));
}

GUIStyleState* GUIStyleState::New(GUIStyle* sourceStyle, void* source)
{
    // Plain ObjectNew, not the constructed form: the record already exists inside the style, and
    // running Init would make a second one that the next assignment would lose.
    auto* state = static_cast<GUIStyleState*>(Managed::ObjectNew(Managed::ClassOf<GUIStyleState>()));
    state->m_Ptr = source;
    state->m_SourceStyle = sourceStyle;
    // Must come after m_Ptr is set, because the native is given just the wrapper and has to find
    // the record through it.
    state->m_Background = state->GetBackgroundInternal();
    return state;
}

Ref<Texture2D> GUIStyleState::GetBackgroundInternal()
{
    // The native returns an untyped object; RefOf gives it the Texture2D type that m_Background
    // and the scripts expect.
    return RefOf<Texture2D>(s_StateGetBackground(this));
}

void GUIStyleState::set_textColor(Color value)
{
    // The native wants its own color type by address, so the value is copied into a local that
    // lives for the call. On a wrapper of a style's state this changes the style itself.
    ColorRGBAf native(value.r, value.g, value.b, value.a);
    s_StateSetTextColor(this, &native);
}

void GUIStyleState::RegisterManagedClass()
{
    using namespace Managed;
    using S = GUIStyleState;
    // New is overloaded, so the cast is needed to pick the two-argument form, which scripts see as
    // Internal_New. The strings are the names scripts bind to; renaming a C++ member does not
    // rename them.
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "GUIStyleState", nullptr, kSealed)
        .Field("m_Ptr", &S::m_Ptr, kFieldPrivate)
        .Field("m_SourceStyle", &S::m_SourceStyle, kFieldPrivate)
        .Field("m_Background", &S::m_Background, kFieldPrivate)
        .Method<static_cast<S* (*)(GUIStyle*, void*)>(&S::New)>("Internal_New", kMethodPrivate)
        .Method<&S::GetBackgroundInternal>("GetBackgroundInternal", kMethodPrivate)
        .Method<&S::set_textColor>("set_textColor")
        .Done();
}

// --- RectOffset ----------------------------------------------------------------------------------

RectOffset::RectOffset()
{
    // As with a state, leaving m_SourceStyle unset marks the record as owned, so the destructor
    // will clean it up.
    s_OffsetInit(this);
}

RectOffset::~RectOffset()
{
    RunFinalizerOnCollectorThread(
        [](Managed::ObjectHeader* object) {
            auto* offset = static_cast<RectOffset*>(object);
            // The ownership test runs inside the protected call, on the same thread as the cleanup
            // it guards.
            FinalizeProtected(offset, [offset] {
                if (offset->m_SourceStyle == nullptr)
                    s_OffsetCleanup(offset);
            });
        },
        this);
}

RectOffset* RectOffset::New()
{
    return static_cast<RectOffset*>(Managed::ObjectNewConstructed(Managed::ClassOf<RectOffset>()));
}

// The sides go left, right, top, bottom, not clockwise. New(1, 2, 3, 4) gives a horizontal total
// of 3 and a vertical total of 7.
RectOffset* RectOffset::New(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // Starts from an offset with its own record, so the four setters below have something to write
    // to and no style is affected.
    RectOffset* offset = New();
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
    return offset;
}

RectOffset* RectOffset::New(GUIStyle* sourceStyle, void* source)
{
    // Skips the constructor, because the record belongs to the style. Unlike the state wrapper
    // nothing is read from it here, so the sides come from the native record on each get.
    auto* offset = static_cast<RectOffset*>(Managed::ObjectNew(Managed::ClassOf<RectOffset>()));
    offset->m_Ptr = source;
    offset->m_SourceStyle = sourceStyle;
    return offset;
}

int32_t RectOffset::get_left()
{
    return s_OffsetGetLeft(this);
}
void RectOffset::set_left(int32_t value)
{
    // Writes straight to the native record. If this wrapper came from a style's border, margin,
    // padding or overflow, the style changes at once, with no need to assign the offset back.
    s_OffsetSetLeft(this, value);
}
int32_t RectOffset::get_right()
{
    return s_OffsetGetRight(this);
}
void RectOffset::set_right(int32_t value)
{
    s_OffsetSetRight(this, value);
}
int32_t RectOffset::get_top()
{
    return s_OffsetGetTop(this);
}
void RectOffset::set_top(int32_t value)
{
    s_OffsetSetTop(this, value);
}
int32_t RectOffset::get_bottom()
{
    return s_OffsetGetBottom(this);
}
void RectOffset::set_bottom(int32_t value)
{
    s_OffsetSetBottom(this, value);
}
int32_t RectOffset::get_horizontal()
{
    return s_OffsetGetHorizontal(this);
}
int32_t RectOffset::get_vertical()
{
    return s_OffsetGetVertical(this);
}

// With left 3, right 4, top 5 and bottom 6, the rectangle (10, 20, 100, 50) becomes (13, 25, 93,
// 39). A width of 5 would give -2, so callers must be ready for negative sizes.
Rect RectOffset::Remove(Rect rect)
{
    Rectf native = GUIStyleNativeRect(rect);
    const Rectf result = s_OffsetRemove(this, &native);
    return Rect(result.x, result.y, result.width, result.height);
}

Managed::StringObject* RectOffset::ToString()
{
    // The formatter takes objects, so each int is boxed. The argument order fixes the
    // placeholders: sides 1, 2, 3, 4 print as "RectOffset (l:1 r:2 t:3 b:4)".
    return Managed::StringFormat("RectOffset (l:{0} r:{1} t:{2} b:{3})",
                                 {ValueTypes::BoxInt(get_left()), ValueTypes::BoxInt(get_right()), ValueTypes::BoxInt(get_top()),
                                  ValueTypes::BoxInt(get_bottom())});
}

void RectOffset::RegisterManagedClass()
{
    using namespace Managed;
    using R = RectOffset;
    // Of the three New overloads just the four-int one is registered; the cast selects it.
    // ToString carries the virtual flag because it overrides the base object's method.
    ClassBuilder<R>(kEngineAssemblyFileName, kEngine, "RectOffset", nullptr, kSealed)
        .Field("m_Ptr", &R::m_Ptr, kFieldPrivate)
        .Field("m_SourceStyle", &R::m_SourceStyle, kFieldPrivate)
        .Method<static_cast<R* (*)(int32_t, int32_t, int32_t, int32_t)>(&R::New)>("Internal_New", kMethodPrivate)
        .Method<&R::get_left>("get_left")
        .Method<&R::set_left>("set_left")
        .Method<&R::get_right>("get_right")
        .Method<&R::set_right>("set_right")
        .Method<&R::get_top>("get_top")
        .Method<&R::set_top>("set_top")
        .Method<&R::get_bottom>("get_bottom")
        .Method<&R::set_bottom>("set_bottom")
        .Method<&R::get_horizontal>("get_horizontal")
        .Method<&R::get_vertical>("get_vertical")
        .Method<&R::Remove>("Remove")
        .Method<&R::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Done();
}

// --- GUIStyle ------------------------------------------------------------------------------------

GUIStyle::GUIStyle()
{
    // Makes the native record alone. The state and offset wrappers are not created here; their
    // getters make them on demand and take a null field to mean not made yet.
    s_StyleInit(this);
}

GUIStyle::~GUIStyle()
{
    RunFinalizerOnCollectorThread(
        [](Managed::ObjectHeader* object) {
            auto* style = static_cast<GUIStyle*>(object);
            // There is no ownership test as in the state and offset finalizers: a style has no
            // source style, so its record is its own to free.
            FinalizeProtected(style, [style] { s_StyleCleanup(style); });
        },
        this);
}

GUIStyle* GUIStyle::New()
{
    return static_cast<GUIStyle*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUIStyle>()));
}

Managed::StringObject* GUIStyle::get_name()
{
    // The name lives in the native record, not in a managed field, so each call asks the engine
    // for it.
    return s_StyleGetName(this);
}
void GUIStyle::set_name(Managed::StringObject* value)
{
    s_StyleSetName(this, value);
}

namespace
{
// The slot is a reference to the style's own field, so the wrapper made here is remembered. The
// first get_hover fetches state 1 and stores its wrapper in m_Hover; the second returns that same
// object without a native call. There is no locking, which suits main-thread use.
GUIStyleState* StyleStateWrapper(GUIStyle* style, GUIStyleState*& slot, int32_t index)
{
    if (slot == nullptr)
        slot = GUIStyleState::New(style, s_StyleGetStatePtr(style, index));
    return slot;
}
// Same caching for offsets, but the index counts in the separate offset numbering: 1 means margin
// here and hover in the state version.
RectOffset* StyleOffsetWrapper(GUIStyle* style, RectOffset*& slot, int32_t index)
{
    if (slot == nullptr)
        slot = RectOffset::New(style, s_StyleGetOffsetPtr(style, index));
    return slot;
}
} // namespace

// Field and index must be paired correctly in each getter below: a wrong index would cache a
// wrapper of another state under this name for the style's lifetime.
GUIStyleState* GUIStyle::get_normal()
{
    return StyleStateWrapper(this, m_Normal, 0);
}
GUIStyleState* GUIStyle::get_hover()
{
    return StyleStateWrapper(this, m_Hover, 1);
}
GUIStyleState* GUIStyle::get_active()
{
    return StyleStateWrapper(this, m_Active, 2);
}
GUIStyleState* GUIStyle::get_focused()
{
    return StyleStateWrapper(this, m_Focused, 3);
}
// The four "on" states repeat the order of the first four, shifted by 4: hover is 1, so onHover is
// 5.
GUIStyleState* GUIStyle::get_onNormal()
{
    return StyleStateWrapper(this, m_OnNormal, 4);
}
GUIStyleState* GUIStyle::get_onHover()
{
    return StyleStateWrapper(this, m_OnHover, 5);
}
GUIStyleState* GUIStyle::get_onActive()
{
    return StyleStateWrapper(this, m_OnActive, 6);
}
GUIStyleState* GUIStyle::get_onFocused()
{
    return StyleStateWrapper(this, m_OnFocused, 7);
}
RectOffset* GUIStyle::get_border()
{
    return StyleOffsetWrapper(this, m_Border, kGUIStyleBorderIndex);
}
// Margin is index 1 and padding 2, although the padding field is declared first.
RectOffset* GUIStyle::get_margin()
{
    return StyleOffsetWrapper(this, m_Margin, kGUIStyleMarginIndex);
}
RectOffset* GUIStyle::get_padding()
{
    return StyleOffsetWrapper(this, m_Padding, kGUIStylePaddingIndex);
}
RectOffset* GUIStyle::get_overflow()
{
    return StyleOffsetWrapper(this, m_Overflow, kGUIStyleOverflowIndex);
}

ImagePosition GUIStyle::get_imagePosition()
{
    // The cast does no range check, so the enum's values must stay equal to the native numbering.
    return static_cast<ImagePosition>(s_StyleGetImagePosition(this));
}
bool GUIStyle::get_wordWrap()
{
    return s_StyleGetWordWrap(this);
}
float GUIStyle::get_fixedWidth()
{
    return s_StyleGetFixedWidth(this);
}
float GUIStyle::get_fixedHeight()
{
    return s_StyleGetFixedHeight(this);
}
bool GUIStyle::get_stretchWidth()
{
    return s_StyleGetStretchWidth(this);
}
void GUIStyle::set_stretchWidth(bool value)
{
    s_StyleSetStretchWidth(this, value);
}
bool GUIStyle::get_stretchHeight()
{
    return s_StyleGetStretchHeight(this);
}
void GUIStyle::set_stretchHeight(bool value)
{
    s_StyleSetStretchHeight(this, value);
}

float GUIStyle::get_lineHeight()
{
    // Passes the record pointer, not the wrapper. std::round takes 12.5 to 13, where rounding
    // halves to even would give 12, so replacing it could shift line layout by a pixel.
    return std::round(s_StyleGetLineHeight(m_Ptr));
}

bool GUIStyle::get_isHeightDependantOnWidth()
{
    // Zero stands for no fixed height. The tests stop at the first that fails: a fixed height of
    // 20 answers false without asking for word wrap or image position. Image-only styles show no
    // text to wrap, so width does not matter to them.
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

GUIStyle* GUIStyle::get_none()
{
    // One instance is shared by all callers, so a change made through the returned style shows up
    // wherever get_none is used.
    if (s_None == nullptr)
        s_None = New();
    return s_None;
}

void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID)
{
    // Draws with the "on" flag off; the null-content check is left to the four-argument form.
    Draw(position, content, controlID, false);
}

void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    if (content == nullptr)
    {
        // Logs and returns before the native is reached, so a null content costs the script one
        // missing element and an error, not an exception.
        Debug::LogError(Managed::StringNew("Style.Draw may not be called with GUIContent that is null."));
        return;
    }
    // The local must outlive the call, since the native receives its address.
    Rectf native = GUIStyleNativeRect(position);
    s_StyleDraw2(m_Ptr, &native, GUIStyleContentObject(content), controlID, on);
}

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    // The native writes its answer through the pointer; the zeros are what the caller gets if it
    // writes nothing.
    Vector2f size(0.0f, 0.0f);
    s_StyleCalcSize(m_Ptr, GUIStyleContentObject(content), &size);
    return Vector2(size.x, size.y);
}

float GUIStyle::CalcHeight(GUIContent* content, float width)
{
    // The width is an input: with word wrap a narrower one can need more lines. Callers can ask
    // get_isHeightDependantOnWidth first to learn whether it matters.
    return s_StyleCalcHeight(m_Ptr, GUIStyleContentObject(content), width);
}

void GUIStyle::CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth)
{
    // The caller's pointers go straight to the native, which writes both results there; no local
    // copies are made.
    s_StyleCalcMinMaxWidth(m_Ptr, GUIStyleContentObject(content), minWidth, maxWidth);
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Rectf native = GUIStyleNativeRect(position);
    // Starts at (0, 0) and is filled in by the native, then converted to the script vector type.
    Vector2f result(0.0f, 0.0f);
    s_StyleGetCursorPixelPosition(m_Ptr, &native, GUIStyleContentObject(content), cursorStringIndex, &result);
    return Vector2(result.x, result.y);
}

void GUIStyle::SetDefaultFont(Ref<Font> font)
{
    // Takes no style: the setting belongs to the GUI as a whole. Get unwraps the reference to the
    // plain object the slot takes.
    s_StyleSetDefaultFont(font.Get());
}

Managed::StringObject* GUIStyle::ToString()
{
    return Managed::StringFormat("GUIStyle '{0}'", {get_name()});
}

void GUIStyle::RegisterManagedClass()
{
    using namespace Managed;
    using S = GUIStyle;
    // Static methods need the flag spelled out together with public, because giving any flags
    // replaces the default used by the other entries.
    const uint16_t publicStatic = kMethodPublic | kMethodStatic;
    // Both Draw overloads are registered under one name, and the casts tell them apart by
    // parameter list. A new property needs its accessor added here as well before scripts can
    // reach it by name.
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "GUIStyle", nullptr, kSealed)
        .Field("m_Ptr", &S::m_Ptr, kFieldPrivate)
        .Field("m_Normal", &S::m_Normal, kFieldPrivate)
        .Field("m_Hover", &S::m_Hover, kFieldPrivate)
        .Field("m_Active", &S::m_Active, kFieldPrivate)
        .Field("m_Focused", &S::m_Focused, kFieldPrivate)
        .Field("m_OnNormal", &S::m_OnNormal, kFieldPrivate)
        .Field("m_OnHover", &S::m_OnHover, kFieldPrivate)
        .Field("m_OnActive", &S::m_OnActive, kFieldPrivate)
        .Field("m_OnFocused", &S::m_OnFocused, kFieldPrivate)
        .Field("m_Border", &S::m_Border, kFieldPrivate)
        .Field("m_Padding", &S::m_Padding, kFieldPrivate)
        .Field("m_Margin", &S::m_Margin, kFieldPrivate)
        .Field("m_Overflow", &S::m_Overflow, kFieldPrivate)
        .Field("m_FontInternal", &S::m_FontInternal, kFieldPrivate)
        .StaticField("showKeyboardFocus", &S::showKeyboardFocus)
        .StaticField("s_None", &S::s_None, kFieldPrivate)
        .Method<&S::InternalOnAfterDeserialize>("InternalOnAfterDeserialize", kMethodPrivate)
        .Method<&S::get_name>("get_name")
        .Method<&S::set_name>("set_name")
        .Method<&S::get_normal>("get_normal")
        .Method<&S::get_hover>("get_hover")
        .Method<&S::get_active>("get_active")
        .Method<&S::get_focused>("get_focused")
        .Method<&S::get_onNormal>("get_onNormal")
        .Method<&S::get_onHover>("get_onHover")
        .Method<&S::get_onActive>("get_onActive")
        .Method<&S::get_onFocused>("get_onFocused")
        .Method<&S::get_border>("get_border")
        .Method<&S::get_margin>("get_margin")
        .Method<&S::get_padding>("get_padding")
        .Method<&S::get_overflow>("get_overflow")
        .Method<&S::get_imagePosition>("get_imagePosition")
        .Method<&S::get_wordWrap>("get_wordWrap")
        .Method<&S::get_fixedWidth>("get_fixedWidth")
        .Method<&S::get_fixedHeight>("get_fixedHeight")
        .Method<&S::get_stretchWidth>("get_stretchWidth")
        .Method<&S::set_stretchWidth>("set_stretchWidth")
        .Method<&S::get_stretchHeight>("get_stretchHeight")
        .Method<&S::set_stretchHeight>("set_stretchHeight")
        .Method<&S::get_lineHeight>("get_lineHeight")
        .Method<&S::get_isHeightDependantOnWidth>("get_isHeightDependantOnWidth")
        .Method<&S::get_none>("get_none", publicStatic)
        .Method<static_cast<void (S::*)(Rect, GUIContent*, int32_t)>(&S::Draw)>("Draw")
        .Method<static_cast<void (S::*)(Rect, GUIContent*, int32_t, bool)>(&S::Draw)>("Draw")
        .Method<&S::CalcSize>("CalcSize")
        .Method<&S::CalcHeight>("CalcHeight")
        .Method<&S::CalcMinMaxWidth>("CalcMinMaxWidth")
        .Method<&S::GetCursorPixelPosition>("GetCursorPixelPosition")
        .Method<&S::SetDefaultFont>("SetDefaultFont", publicStatic)
        .Method<&S::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace OrvexEngine

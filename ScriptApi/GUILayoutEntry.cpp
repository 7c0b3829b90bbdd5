/*
 * Computes the sizes and positions of automatic GUI layout for single entries, rows and columns,
 * wrapped text and scroll areas. Four passes run in a fixed order: CalcWidth gathers widths from
 * the children up, SetHorizontal hands out x and width from the group down, then CalcHeight and
 * SetVertical do the same for y. Heights come last because wrapped text needs its final width. The
 * public methods go through a managed virtual slot, so a script class can override them, while the
 * bodies prefixed Entry, Group, Sizer and Scroll call one another directly. In a size field 0
 * means not set, and a stretch weight is a share of the spare room.
 */
#include "ScriptApi/GUILayoutEntry.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/OrvexString.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cmath>
#include <string>

namespace OrvexEngine
{
namespace
{
// Index into both arrays below; a new slot needs a name at the same position.
enum GUILayoutEntrySlot
{
    kLayoutSlotToString,
    kLayoutSlotMargin,
    kLayoutSlotCalcWidth,
    kLayoutSlotCalcHeight,
    kLayoutSlotSetHorizontal,
    kLayoutSlotSetVertical,
    kLayoutSlotApplyStyleSettings,
    kLayoutSlotApplyOptions,
    kLayoutSlotCount,
};
// Names must follow the enum order. The derived classes register their bodies under these same
// strings, which is how a body is matched to its slot.
const char* const kLayoutSlotNames[kLayoutSlotCount] = {"ToString",      "get_margin",   "CalcWidth",
                                                        "CalcHeight",    "SetHorizontal", "SetVertical",
                                                        "ApplyStyleSettings", "ApplyOptions"};
// Base class records, null until GUILayoutEntry::RegisterManagedClass has filled them.
const Managed::MethodRecord* s_LayoutSlots[kLayoutSlotCount] = {};
const uint16_t kLayoutVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// The slot's body for the entry's runtime class, then run through its invoker (the registered
// bodies are C++ members, a caller's override whatever it registered).
Managed::ObjectHeader* CallLayoutSlot(GUILayoutEntry* entry, GUILayoutEntrySlot slot, void** args)
{
    if (entry == nullptr)
        RaiseNullReferenceException();
    // An empty slot means the entry class is not registered yet; asking for the class runs the
    // registration that fills the table.
    if (s_LayoutSlots[slot] == nullptr)
        Managed::ClassOf<GUILayoutEntry>();
    // Resolution starts from the object's runtime class, so a GUIScrollGroup held as a
    // GUILayoutEntry pointer reaches its Scroll bodies.
    const Managed::MethodRecord* m = Managed::ClassResolveVirtual(Managed::ObjectGetClass(entry), s_LayoutSlots[slot]);
    return m->m_Invoker(*m, entry, args);
}

float LayoutMax(float a, float b) { return a > b ? a : b; }
int32_t LayoutMaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t LayoutMinInt(int32_t a, int32_t b) { return a < b ? a : b; }
// The lower bound is tested first, so it wins for a value below both bounds when lo is above hi.
float LayoutClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float LayoutLerp(float a, float b, float t)
{
    // The clamp keeps the result between a and b: t = 1.5 gives b.
    t = LayoutClamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
// To the nearest whole number, halves away from zero.
float LayoutRound(float v) { return std::round(v); }

// Spaces are recognised by the one space style (made on first use, so nothing before it is a space).
bool IsLayoutSpace(GUILayoutEntry* entry)
{
    // Without the null test, an entry with a null style would match a space style that has not
    // been made.
    return GUILayoutUtility::s_SpaceStyle != nullptr && entry->m_Style == GUILayoutUtility::s_SpaceStyle;
}

std::string LayoutFloatText(float value) { return Managed::FormatSingle(value); }
} // namespace

// ---- GUILayoutEntry ------------------------------------------------------------------------

GUILayoutEntry::GUILayoutEntry() : m_Style(GUIStyle::get_none())
{
}

// A null style is replaced by the none style here. The overload with options passes its style on
// as it is, and EntryApplyStyleSettings raises on null.
void GUILayoutEntry::Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    if (style == nullptr)
        style = GUIStyle::get_none();
    set_style(style);
}

void GUILayoutEntry::Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style,
                               GUILayoutOptionArray* options)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // Style first, options second: the style sets the stretch weights and the options then
    // override them, so ExpandWidth(false) holds even on a stretching style.
    set_style(style);
    ApplyOptions(options);
}

GUILayoutEntry* GUILayoutEntry::New(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    // ObjectNewConstructed runs the C++ constructor; the managed constructor's work is the
    // separate Construct call, which script classes reach as .ctor.
    auto* entry = static_cast<GUILayoutEntry*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUILayoutEntry>()));
    entry->Construct(minW, maxW, minH, maxH, style);
    return entry;
}

GUILayoutEntry* GUILayoutEntry::New(float minW, float maxW, float minH, float maxH, GUIStyle* style,
                                    GUILayoutOptionArray* options)
{
    auto* entry = static_cast<GUILayoutEntry*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUILayoutEntry>()));
    entry->Construct(minW, maxW, minH, maxH, style, options);
    return entry;
}

void GUILayoutEntry::set_style(GUIStyle* value)
{
    // Stored before the virtual call, so the field is set even if an override of
    // ApplyStyleSettings does not store it.
    m_Style = value;
    ApplyStyleSettings(value);
}

RectOffset* GUILayoutEntry::get_margin()
{
    return static_cast<RectOffset*>(CallLayoutSlot(this, kLayoutSlotMargin, nullptr));
}

void GUILayoutEntry::CalcWidth()
{
    CallLayoutSlot(this, kLayoutSlotCalcWidth, nullptr);
}

void GUILayoutEntry::CalcHeight()
{
    CallLayoutSlot(this, kLayoutSlotCalcHeight, nullptr);
}

void GUILayoutEntry::SetHorizontal(float x, float width)
{
    // The invoker takes values by address and references as the pointer itself, so floats need &
    // here while style and options are passed plainly.
    void* args[] = {&x, &width};
    CallLayoutSlot(this, kLayoutSlotSetHorizontal, args);
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    void* args[] = {&y, &height};
    CallLayoutSlot(this, kLayoutSlotSetVertical, args);
}

void GUILayoutEntry::ApplyStyleSettings(GUIStyle* style)
{
    void* args[] = {style};
    CallLayoutSlot(this, kLayoutSlotApplyStyleSettings, args);
}

void GUILayoutEntry::ApplyOptions(GUILayoutOptionArray* options)
{
    void* args[] = {options};
    CallLayoutSlot(this, kLayoutSlotApplyOptions, args);
}

Managed::StringObject* GUILayoutEntry::ToString()
{
    return static_cast<Managed::StringObject*>(CallLayoutSlot(this, kLayoutSlotToString, nullptr));
}

RectOffset* GUILayoutEntry::EntryMargin()
{
    if (m_Style == nullptr)
        RaiseNullReferenceException();
    return m_Style->get_margin();
}

void GUILayoutEntry::EntrySetHorizontal(float x, float width)
{
    // Touches only the horizontal half of the rectangle; the vertical half belongs to the later
    // pass.
    rect.m_XMin = x;
    rect.m_Width = width;
}

void GUILayoutEntry::EntrySetVertical(float y, float height)
{
    rect.m_YMin = y;
    rect.m_Height = height;
}

void GUILayoutEntry::EntryApplyStyleSettings(GUIStyle* style)
{
    if (style == nullptr)
        RaiseNullReferenceException();
    // A fixed size rules out stretching: fixedWidth 80 gives weight 0 even when the style asks to
    // stretch. Minimum and maximum are left alone here.
    stretchWidth = (style->get_fixedWidth() == 0.0f && style->get_stretchWidth()) ? 1 : 0;
    stretchHeight = (style->get_fixedHeight() == 0.0f && style->get_stretchHeight()) ? 1 : 0;
    m_Style = style;
}

void GUILayoutEntry::EntryApplyOptions(GUILayoutOptionArray* options)
{
    if (options == nullptr)
        return;
    using Kind = GUILayoutOption::Type;
    // Options apply in array order, so a later one overrides an earlier one on the same field.
    for (int32_t i = 0; i < options->m_Length; ++i)
    {
        GUILayoutOption* option = (*options)[i];
        if (option == nullptr)
            RaiseNullReferenceException();
        switch (option->type)
        {
        case Kind::fixedWidth:
            // Minimum equal to maximum leaves the scaling nothing to work with, and weight 0 keeps
            // spare room away.
            minWidth = maxWidth = option->FloatValue();
            stretchWidth = 0;
            break;
        case Kind::fixedHeight:
            minHeight = maxHeight = option->FloatValue();
            stretchHeight = 0;
            break;
        case Kind::minWidth:
            minWidth = option->FloatValue();
            // MinWidth(200) on an entry with maximum 100 raises the maximum to 200. An unset
            // maximum of 0 is raised too, so it then counts as given.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case Kind::maxWidth:
            maxWidth = option->FloatValue();
            // A maximum pulls a larger minimum down and also ends stretching, whereas a minimum
            // leaves the weight as it was.
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case Kind::minHeight:
            minHeight = option->FloatValue();
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case Kind::maxHeight:
            maxHeight = option->FloatValue();
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case Kind::stretchWidth:
            stretchWidth = option->IntValue();
            break;
        case Kind::stretchHeight:
            stretchHeight = option->IntValue();
            break;
        // Other types are ignored at this level; a group picks up spacing in its own pass over the
        // options.
        default:
            break;
        }
    }
    // Catches a pair that was already out of order before the options: 50 and 20 become 50 and 50.
    // A maximum of 0 stays 0, since it means unset.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

Managed::StringObject* GUILayoutEntry::EntryToString()
{
    std::string typeName;
    // Takes the name from the runtime class, so a group or sizer that shares this body prints its
    // own type.
    Managed::TypeGetFullName(&Managed::ObjectGetClass(this)->m_Type, typeName);
    Managed::ObjectHeader* styleName =
        m_Style != nullptr ? static_cast<Managed::ObjectHeader*>(m_Style->get_name()) : Managed::StringNew("NULL");
    // The order matches the numbers in the format string: style name is {0}, type name is {1},
    // then the left, right, top and bottom edges.
    auto* args = static_cast<Managed::Array<Managed::ObjectHeader*>*>(Managed::ArrayNew(Managed::Corlib().m_Object, 6));
    (*args)[0] = styleName;
    (*args)[1] = Managed::StringNew(typeName.c_str());
    (*args)[2] = ValueTypes::BoxFloat(rect.get_x());
    (*args)[3] = ValueTypes::BoxFloat(rect.get_xMax());
    (*args)[4] = ValueTypes::BoxFloat(rect.get_y());
    (*args)[5] = ValueTypes::BoxFloat(rect.get_yMax());
    Managed::StringObject* head = OrvexString::Format(Managed::StringNew("{1}-{0} (x:{2}-{3}, y:{4}-{5})"), args);
    // A negative indent is clamped to 0, because as size_t it would become a huge string length.
    std::string text(static_cast<size_t>(LayoutMaxInt(indent, 0)), ' ');
    text += Managed::StringToUTF8(head);
    // A trailing plus sign marks an axis with a non-zero stretch weight.
    text += "   -   W: " + LayoutFloatText(minWidth) + "-" + LayoutFloatText(maxWidth) + (stretchWidth != 0 ? "+" : "");
    text += ", H: " + LayoutFloatText(minHeight) + "-" + LayoutFloatText(maxHeight) + (stretchHeight != 0 ? "+" : "");
    return Managed::StringNew(text.c_str());
}

void GUILayoutEntry::RegisterManagedClass()
{
    using namespace Managed;
    using E = GUILayoutEntry;
    // The classes used by the fields and methods below are requested before the builder runs.
    ClassOf<GUIStyle>();
    ClassOf<RectOffset>();
    ClassOf<GUILayoutOption>();
    ClassRecord* record =
        ClassBuilder<E>(kEngineAssemblyFileName, kEngine, "GUILayoutEntry", nullptr, kTypeAttrPublic)
            .Field("minWidth", &E::minWidth)
            .Field("maxWidth", &E::maxWidth)
            .Field("minHeight", &E::minHeight)
            .Field("maxHeight", &E::maxHeight)
            .Field("rect", &E::rect)
            .Field("stretchWidth", &E::stretchWidth)
            .Field("stretchHeight", &E::stretchHeight)
            .Field("m_Style", &E::m_Style, kFieldPrivate)
            .StaticField("kDummyRect", &E::kDummyRect)
            .StaticField("indent", &E::indent, kFieldFamily)
            .Method<static_cast<void (E::*)(float, float, float, float, GUIStyle*)>(&E::Construct)>(".ctor")
            .Method<static_cast<void (E::*)(float, float, float, float, GUIStyle*, GUILayoutOptionArray*)>(
                &E::Construct)>(".ctor")
            .Method<&E::get_style>("get_style")
            .Method<&E::set_style>("set_style")
            .Method<&E::EntryToString>(kLayoutSlotNames[kLayoutSlotToString], kLayoutVirtual)
            .Method<&E::EntryMargin>(kLayoutSlotNames[kLayoutSlotMargin], kLayoutVirtual)
            .Method<&E::EntryCalcWidth>(kLayoutSlotNames[kLayoutSlotCalcWidth], kLayoutVirtual)
            .Method<&E::EntryCalcHeight>(kLayoutSlotNames[kLayoutSlotCalcHeight], kLayoutVirtual)
            .Method<&E::EntrySetHorizontal>(kLayoutSlotNames[kLayoutSlotSetHorizontal], kLayoutVirtual)
            .Method<&E::EntrySetVertical>(kLayoutSlotNames[kLayoutSlotSetVertical], kLayoutVirtual)
            .Method<&E::EntryApplyStyleSettings>(kLayoutSlotNames[kLayoutSlotApplyStyleSettings], kLayoutVirtual)
            .Method<&E::EntryApplyOptions>(kLayoutSlotNames[kLayoutSlotApplyOptions], kLayoutVirtual)
            .Done();
    // Finds the finished method record of each slot by name. The virtual flag is checked as well,
    // so a plain method of the same name cannot take the slot.
    for (int slot = 0; slot < kLayoutSlotCount; ++slot)
        for (const MethodRecord* m : record->m_Methods)
            if (std::string(m->m_Name) == kLayoutSlotNames[slot] && (m->m_Flags & kMethodVirtual) != 0)
                s_LayoutSlots[slot] = m;
}

// ---- GUILayoutGroup ------------------------------------------------------------------------

GUILayoutGroup::GUILayoutGroup()
    : entries(static_cast<Managed::List<GUILayoutEntry*>*>(
          Managed::ListNew(Managed::ListClassOf(Managed::ClassOf<GUILayoutEntry>()), 0))),
      m_Margin(RectOffset::New())
{
    // The managed constructor's style setter, run on the group's own body: the object's class is
    // not readable while the C++ construction runs.
    GroupApplyStyleSettings(GUIStyle::get_none());
}

GUILayoutGroup* GUILayoutGroup::New()
{
    return static_cast<GUILayoutGroup*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUILayoutGroup>()));
}

Managed::ClassRecord* GUILayoutGroup::Class()
{
    return Managed::ClassOf<GUILayoutGroup>();
}

void GUILayoutGroup::Add(GUILayoutEntry* entry)
{
    // The list takes the address of the element, here the address of the pointer.
    Managed::ListAdd(entries, &entry);
}

int32_t GUILayoutGroup::Count() const
{
    return entries->m_Size;
}

GUILayoutEntry* GUILayoutGroup::EntryAt(int32_t index) const
{
    return static_cast<GUILayoutEntry*>(Managed::ListReferenceAt(entries, index));
}

GUILayoutEntry* GUILayoutGroup::GetNext()
{
    // Hands out entries in the order they were added, so a later event must ask for its controls
    // in the same sequence as the one that built the group.
    if (cursor < Count())
        return EntryAt(cursor++);
    Event* current = Event::get_current();
    if (current == nullptr)
        RaiseNullReferenceException();
    // With two entries, the third request reports control 2 in a group with only 2 controls, since
    // the cursor counts from 0.
    const std::string message = "Getting control " + std::to_string(cursor) + "'s position in a group with only " +
                                std::to_string(Count()) + " controls when doing " +
                                EventTypeName(current->get_rawType()) + "\nAborting";
    // The text goes through %s so that a percent sign in it is not read as a format. The call must
    // not return, as no entry is left to give back.
    RaiseArgumentException("%s", message.c_str());
}

void GUILayoutGroup::GroupApplyStyleSettings(GUIStyle* style)
{
    // Raises on a null style, which is why the style can be read below without another test.
    EntryApplyStyleSettings(style);
    RectOffset* margin = style->get_margin();
    // Copies the four numbers instead of keeping the style's margin object: the size passes
    // overwrite m_Margin with values from the children, and that must not change the style.
    m_Margin->set_left(margin->get_left());
    m_Margin->set_right(margin->get_right());
    m_Margin->set_top(margin->get_top());
    m_Margin->set_bottom(margin->get_bottom());
}

void GUILayoutGroup::GroupApplyOptions(GUILayoutOptionArray* options)
{
    if (options == nullptr)
        return;
    // Handles sizes and stretch, and raises on a null option, so the loop below can read each
    // option directly.
    EntryApplyOptions(options);
    using Kind = GUILayoutOption::Type;
    for (int32_t i = 0; i < options->m_Length; ++i)
    {
        GUILayoutOption* option = (*options)[i];
        switch (option->type)
        {
        case Kind::fixedWidth:
        case Kind::minWidth:
        case Kind::maxWidth:
            // A width option sets the flag that GroupCalcHeight reads, and a height option the one
            // that GroupCalcWidth reads. With its flag set, a group of the none style keeps the
            // children's outer margins inside itself as insets instead of taking them over as its
            // own margin.
            userSpecifiedHeight = true;
            break;
        case Kind::fixedHeight:
        case Kind::minHeight:
        case Kind::maxHeight:
            userSpecifiedWidth = true;
            break;
        case Kind::spacing:
            spacing = static_cast<float>(option->IntValue());
            break;
        default:
            break;
        }
    }
}

void GUILayoutGroup::GroupCalcWidth()
{
    GUIStyle* style = m_Style;
    if (Count() == 0)
    {
        // An empty group is as wide as its horizontal padding and returns at once, so an earlier
        // minimum, maximum or style width plays no part.
        minWidth = maxWidth = static_cast<float>(style->get_padding()->get_horizontal());
        return;
    }
    childMinWidth = 0.0f;
    childMaxWidth = 0.0f;
    stretchableCountX = 0;
    int32_t outerLeft = 0;
    int32_t outerRight = 0;
    const int32_t count = Count();
    if (isVertical)
    {
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = EntryAt(i);
            // The child must be measured before its size is read; for a nested group this call
            // recurses and also settles its margin.
            entry->CalcWidth();
            RectOffset* margin = entry->get_margin();
            // A space in a column has no say in the width, though its stretch weight is still
            // counted below.
            if (!IsLayoutSpace(entry))
            {
                const int32_t left = margin->get_left();
                const int32_t right = margin->get_right();
                if (first)
                {
                    outerLeft = left;
                    outerRight = right;
                    first = false;
                }
                else
                {
                    // The column's outer margin is the smallest one among its children; what a
                    // child has beyond that stays inside the column.
                    outerLeft = LayoutMinInt(left, outerLeft);
                    outerRight = LayoutMinInt(right, outerRight);
                }
                const float horizontal = static_cast<float>(margin->get_horizontal());
                childMinWidth = LayoutMax(entry->minWidth + horizontal, childMinWidth);
                childMaxWidth = LayoutMax(entry->maxWidth + horizontal, childMaxWidth);
            }
            stretchableCountX += entry->stretchWidth;
        }
        // Takes the shared margins off again. Widths 100 with margins 4 and 4, and 80 with margins
        // 10 and 10, give 108 and 100; the larger less 4 + 4 leaves 100.
        childMinWidth -= static_cast<float>(outerLeft + outerRight);
        childMaxWidth -= static_cast<float>(outerLeft + outerRight);
    }
    else
    {
        int32_t trailing = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = EntryAt(i);
            entry->CalcWidth();
            RectOffset* margin = entry->get_margin();
            // The outer left margin comes from the very first entry, even if it is a space.
            if (i == 0)
                outerLeft = margin->get_left();
            if (!IsLayoutSpace(entry))
            {
                const int32_t left = margin->get_left();
                int32_t gap = 0;
                // Facing margins overlap instead of adding up: 4 on the right and 6 on the next
                // left make a gap of 6, not 10. The first entry gets no gap, as its left margin is
                // counted outside the row.
                if (!first)
                    gap = trailing > left ? trailing : left;
                first = false;
                childMinWidth += entry->minWidth + spacing + static_cast<float>(gap);
                childMaxWidth += entry->maxWidth + spacing + static_cast<float>(gap);
                // A space leaves this value alone, so the margins of the controls on either side
                // of it still count.
                trailing = margin->get_right();
                stretchableCountX += entry->stretchWidth;
            }
            else
            {
                childMinWidth += entry->minWidth;
                childMaxWidth += entry->maxWidth;
                stretchableCountX += entry->stretchWidth;
            }
        }
        // Each control added one spacing, which is one too many: three widths of 50 with spacing 5
        // sum to 165 and become 160.
        childMinWidth -= spacing;
        childMaxWidth -= spacing;
        outerRight = trailing;
    }
    float leftInset = 0.0f;
    float rightInset = 0.0f;
    // Padding and outer margin overlap as well: padding 6 and margin 4 give an inset of 6. A group
    // of the none style without the flag has no insets; it takes the margins over in m_Margin, so
    // its parent spaces it by them.
    if (style != GUIStyle::get_none() || userSpecifiedWidth)
    {
        RectOffset* padding = style->get_padding();
        leftInset = static_cast<float>(LayoutMaxInt(padding->get_left(), outerLeft));
        rightInset = static_cast<float>(LayoutMaxInt(padding->get_right(), outerRight));
    }
    else
    {
        m_Margin->set_left(outerLeft);
        m_Margin->set_right(outerRight);
    }
    // minWidth and maxWidth are inputs as well as results. A minimum from the options acts as a
    // floor, and a second run on the same group keeps the first result as its floor.
    minWidth = LayoutMax(minWidth, childMinWidth + leftInset + rightInset);
    // Only an unset maximum takes the children's maximum and stretch weights: two children of
    // weight 1 add 2. A maximum already given ends stretching.
    if (maxWidth == 0.0f)
    {
        stretchWidth = stretchWidth + stretchableCountX + (style->get_stretchWidth() ? 1 : 0);
        maxWidth = childMaxWidth + leftInset + rightInset;
    }
    else
        stretchWidth = 0;
    maxWidth = LayoutMax(maxWidth, minWidth);
    const float fixedWidth = style->get_fixedWidth();
    // The style's fixed width is applied last and so overrides both options and children.
    if (fixedWidth != 0.0f)
    {
        minWidth = maxWidth = fixedWidth;
        stretchWidth = 0;
    }
}

void GUILayoutGroup::GroupSetHorizontal(float x, float width)
{
    // The group's own rectangle keeps the incoming x. Only the children start from 0 when
    // resetCoords is set, so this must come before the reset.
    EntrySetHorizontal(x, width);
    if (resetCoords)
        x = 0.0f;
    GUIStyle* style = m_Style;
    RectOffset* padding = style->get_padding();
    const bool none = style == GUIStyle::get_none();
    const int32_t count = Count();
    if (isVertical)
    {
        if (!none)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry* entry = EntryAt(i);
                RectOffset* margin = entry->get_margin();
                // Each child uses the larger of its margin and the padding: margin 4, padding 6
                // and width 200 place it at x + 6 with 188 available. A child without stretch is
                // then held within its own minimum and maximum.
                const float leftInset = static_cast<float>(LayoutMaxInt(margin->get_left(), padding->get_left()));
                const float entryX = x + leftInset;
                const float available =
                    width - static_cast<float>(LayoutMaxInt(margin->get_right(), padding->get_right())) - leftInset;
                if (entry->stretchWidth != 0)
                    entry->SetHorizontal(entryX, available);
                else
                    entry->SetHorizontal(entryX, LayoutClamp(available, entry->minWidth, entry->maxWidth));
            }
        }
        else
        {
            RectOffset* own = get_margin();
            // Widens the area by the group's own margin, then each child takes its full margin
            // off. With own margins 4 and 4 and width 100 the area is 108: a child with margins 4
            // and 4 gets 100, one with 10 and 10 gets 88.
            const float outerX = x - static_cast<float>(own->get_left());
            const float outerWidth = width + static_cast<float>(own->get_horizontal());
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry* entry = EntryAt(i);
                RectOffset* margin = entry->get_margin();
                const float entryX = outerX + static_cast<float>(margin->get_left());
                const float available = outerWidth - static_cast<float>(margin->get_horizontal());
                if (entry->stretchWidth != 0)
                    entry->SetHorizontal(entryX, available);
                else
                    entry->SetHorizontal(entryX, LayoutClamp(available, entry->minWidth, entry->maxWidth));
            }
        }
        return;
    }
    if (!none)
    {
        float leftInset = static_cast<float>(padding->get_left());
        float rightInset = static_cast<float>(padding->get_right());
        if (count != 0)
        {
            // Same overlap as in GroupCalcWidth, but only the outermost entries touch the padding.
            leftInset = LayoutMax(leftInset, static_cast<float>(EntryAt(0)->get_margin()->get_left()));
            rightInset = LayoutMax(rightInset, static_cast<float>(EntryAt(count - 1)->get_margin()->get_right()));
        }
        x += leftInset;
        width -= leftInset + rightInset;
    }
    const float room = width - spacing * static_cast<float>(count - 1);
    float scale = 0.0f;
    // Places each entry between its minimum and maximum by one common fraction. With no gaps or
    // spacing, two entries of 50 to 150 in a room of 200 give (200 - 100) / (300 - 100) = 0.5, so
    // 100 each. Equal totals are skipped, as they would divide by zero.
    if (childMinWidth != childMaxWidth)
        scale = LayoutClamp((room - childMinWidth) / (childMaxWidth - childMinWidth), 0.0f, 1.0f);
    float unit = 0.0f;
    // Room beyond the maximum total is split by weight: 100 spare over weights 1 and 3 is 25 per
    // unit, so 25 and 75. Without any weight the rest stays empty.
    if (room > childMaxWidth && stretchableCountX > 0)
        unit = (room - childMaxWidth) / static_cast<float>(stretchableCountX);
    int32_t trailing = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry* entry = EntryAt(i);
        const float entryWidth =
            LayoutLerp(entry->minWidth, entry->maxWidth, scale) + unit * static_cast<float>(entry->stretchWidth);
        if (!IsLayoutSpace(entry))
        {
            RectOffset* margin = entry->get_margin();
            // The first control adds no left margin, since the inset or the group's own margin
            // already covers it.
            const int32_t leading = first ? 0 : margin->get_left();
            first = false;
            x += static_cast<float>(trailing > leading ? trailing : leading);
            trailing = margin->get_right();
        }
        // Only the values handed out are rounded; x keeps its fraction so that errors do not pile
        // up. Three widths of 33.4 without gaps start at 0, 33 and 67.
        entry->SetHorizontal(LayoutRound(x), LayoutRound(entryWidth));
        x += entryWidth + spacing;
    }
}

// Needs SetHorizontal to have run, because children such as GUIWordWrapSizer measure their height
// at the width they were given.
void GUILayoutGroup::GroupCalcHeight()
{
    GUIStyle* style = m_Style;
    if (Count() == 0)
    {
        minHeight = maxHeight = static_cast<float>(style->get_padding()->get_vertical());
        return;
    }
    childMinHeight = 0.0f;
    childMaxHeight = 0.0f;
    stretchableCountY = 0;
    int32_t outerTop = 0;
    int32_t outerBottom = 0;
    const int32_t count = Count();
    if (isVertical)
    {
        int32_t trailing = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = EntryAt(i);
            // Settles the child's height and, for a nested group, its top and bottom margins
            // before they are read.
            entry->CalcHeight();
            RectOffset* margin = entry->get_margin();
            if (i == 0)
                outerTop = margin->get_top();
            if (!IsLayoutSpace(entry))
            {
                const int32_t top = margin->get_top();
                int32_t gap = 0;
                // The larger facing margin counts, now between the bottom of one control and the
                // top of the next.
                if (!first)
                    gap = trailing > top ? trailing : top;
                first = false;
                childMinHeight += entry->minHeight + spacing + static_cast<float>(gap);
                childMaxHeight += entry->maxHeight + spacing + static_cast<float>(gap);
                trailing = margin->get_bottom();
            }
            else
            {
                childMinHeight += entry->minHeight;
                childMaxHeight += entry->maxHeight;
            }
            // Spaces are counted here too; this is how a FlexibleSpace brings its weight of 10000
            // into a column.
            stretchableCountY += entry->stretchHeight;
        }
        childMinHeight -= spacing;
        childMaxHeight -= spacing;
        outerBottom = trailing;
    }
    else
    {
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = EntryAt(i);
            entry->CalcHeight();
            RectOffset* margin = entry->get_margin();
            if (!IsLayoutSpace(entry))
            {
                const int32_t top = margin->get_top();
                const int32_t bottom = margin->get_bottom();
                if (first)
                {
                    outerTop = top;
                    outerBottom = bottom;
                    first = false;
                }
                else
                {
                    outerTop = LayoutMinInt(top, outerTop);
                    outerBottom = LayoutMinInt(bottom, outerBottom);
                }
                // Bare heights are compared, without margins: 20 with margins of 4 and 30 with
                // margins of 0 give 30, and the smallest margins go to outerTop and outerBottom.
                childMinHeight = LayoutMax(entry->minHeight, childMinHeight);
                childMaxHeight = LayoutMax(entry->maxHeight, childMaxHeight);
            }
            stretchableCountY += entry->stretchHeight;
        }
    }
    float topInset = 0.0f;
    float bottomInset = 0.0f;
    if (style != GUIStyle::get_none() || userSpecifiedHeight)
    {
        RectOffset* padding = style->get_padding();
        topInset = static_cast<float>(LayoutMaxInt(padding->get_top(), outerTop));
        bottomInset = static_cast<float>(LayoutMaxInt(padding->get_bottom(), outerBottom));
    }
    else
    {
        m_Margin->set_top(outerTop);
        m_Margin->set_bottom(outerBottom);
    }
    minHeight = LayoutMax(minHeight, childMinHeight + topInset + bottomInset);
    // As for widths, an unset maximum lets the children's weights through, so a FlexibleSpace in a
    // nested column makes that whole column stretch.
    if (maxHeight == 0.0f)
    {
        stretchHeight = stretchHeight + stretchableCountY + (style->get_stretchHeight() ? 1 : 0);
        maxHeight = childMaxHeight + topInset + bottomInset;
    }
    else
        stretchHeight = 0;
    maxHeight = LayoutMax(maxHeight, minHeight);
    const float fixedHeight = style->get_fixedHeight();
    if (fixedHeight != 0.0f)
    {
        minHeight = maxHeight = fixedHeight;
        stretchHeight = 0;
    }
}

void GUILayoutGroup::GroupSetVertical(float y, float height)
{
    EntrySetVertical(y, height);
    const int32_t count = Count();
    // Leaves after the rectangle is stored; below this point EntryAt(0) and EntryAt(count - 1)
    // need at least one entry.
    if (count == 0)
        return;
    GUIStyle* style = m_Style;
    RectOffset* padding = style->get_padding();
    if (resetCoords)
        y = 0.0f;
    const bool none = style == GUIStyle::get_none();
    if (isVertical)
    {
        if (!none)
        {
            // Only the first top margin and the last bottom margin meet the padding; those in
            // between are handled as gaps in the loop.
            const float topInset = LayoutMax(static_cast<float>(padding->get_top()),
                                              static_cast<float>(EntryAt(0)->get_margin()->get_top()));
            const float bottomInset = LayoutMax(static_cast<float>(padding->get_bottom()),
                                                static_cast<float>(EntryAt(count - 1)->get_margin()->get_bottom()));
            y += topInset;
            height -= topInset + bottomInset;
        }
        const float room = height - spacing * static_cast<float>(count - 1);
        float scale = 0.0f;
        if (childMinHeight != childMaxHeight)
            scale = LayoutClamp((room - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
        float unit = 0.0f;
        // With 50 units spare and a single FlexibleSpace of weight 10000, unit is 0.005 and the
        // space receives all 50, pushing later controls to the bottom.
        if (room > childMaxHeight && stretchableCountY > 0)
            unit = (room - childMaxHeight) / static_cast<float>(stretchableCountY);
        int32_t trailing = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = EntryAt(i);
            const float entryHeight =
                LayoutLerp(entry->minHeight, entry->maxHeight, scale) + unit * static_cast<float>(entry->stretchHeight);
            if (!IsLayoutSpace(entry))
            {
                RectOffset* margin = entry->get_margin();
                const int32_t top = margin->get_top();
                const int32_t leading = first ? 0 : top;
                first = false;
                // Moves past the gap before placing the entry. Spaces skip this and leave trailing
                // in place for the next control.
                y += static_cast<float>(trailing > leading ? trailing : leading);
                trailing = margin->get_bottom();
            }
            entry->SetVertical(LayoutRound(y), LayoutRound(entryHeight));
            y += entryHeight + spacing;
        }
        return;
    }
    if (!none)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = EntryAt(i);
            RectOffset* margin = entry->get_margin();
            // In a row each child is inset on its own, so children with different top margins can
            // start at different heights.
            const float topInset = static_cast<float>(LayoutMaxInt(margin->get_top(), padding->get_top()));
            const float entryY = y + topInset;
            const float available =
                height - static_cast<float>(LayoutMaxInt(margin->get_bottom(), padding->get_bottom())) - topInset;
            // A stretching child fills the height available; another may still go past it when its
            // minimum is larger.
            if (entry->stretchHeight != 0)
                entry->SetVertical(entryY, available);
            else
                entry->SetVertical(entryY, LayoutClamp(available, entry->minHeight, entry->maxHeight));
        }
    }
    else
    {
        RectOffset* own = get_margin();
        // Steps back to the outer edge of the group's margin, so that adding a child's full margin
        // does not count the shared part twice.
        const float outerY = y - static_cast<float>(own->get_top());
        const float outerHeight = height + static_cast<float>(own->get_vertical());
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = EntryAt(i);
            RectOffset* margin = entry->get_margin();
            const float entryY = outerY + static_cast<float>(margin->get_top());
            const float available = outerHeight - static_cast<float>(margin->get_vertical());
            if (entry->stretchHeight != 0)
                entry->SetVertical(entryY, available);
            else
                entry->SetVertical(entryY, LayoutClamp(available, entry->minHeight, entry->maxHeight));
        }
    }
}

Managed::StringObject* GUILayoutGroup::GroupToString()
{
    // Calls the entry body directly; ToString would resolve to this method again and recurse
    // without end.
    std::string text = Managed::StringToUTF8(EntryToString());
    text += " Margins: " + LayoutFloatText(childMinHeight) + " {\n";
    const int32_t before = indent;
    // The static indent reaches the children through EntryToString, and nested groups add 4 more
    // each. It is taken back below, so siblings that follow line up again.
    indent += 4;
    for (int32_t i = 0; i < Count(); ++i)
    {
        // This call does go through the slot, so nested groups print their own children.
        text += Managed::StringToUTF8(EntryAt(i)->ToString());
        text += "\n";
    }
    text += std::string(static_cast<size_t>(LayoutMaxInt(before, 0)), ' ') + "}";
    indent -= 4;
    return Managed::StringNew(text.c_str());
}

void GUILayoutGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = GUILayoutGroup;
    // The base class has to exist first, since the builder takes it as the parent.
    ClassRecord* entryClass = ClassOf<GUILayoutEntry>();
    ClassBuilder<G>(kEngineAssemblyFileName, kEngine, "GUILayoutGroup", entryClass, kTypeAttrPublic)
        .Field("entries", &G::entries)
        .Field("isVertical", &G::isVertical)
        .Field("resetCoords", &G::resetCoords)
        .Field("spacing", &G::spacing)
        .Field("sameSize", &G::sameSize)
        .Field("isWindow", &G::isWindow)
        .Field("windowID", &G::windowID)
        .Field("cursor", &G::cursor, kFieldPrivate)
        .Field("stretchableCountX", &G::stretchableCountX, kFieldFamily)
        .Field("stretchableCountY", &G::stretchableCountY, kFieldFamily)
        .Field("userSpecifiedWidth", &G::userSpecifiedWidth, kFieldFamily)
        .Field("userSpecifiedHeight", &G::userSpecifiedHeight, kFieldFamily)
        .Field("childMinWidth", &G::childMinWidth, kFieldFamily)
        .Field("childMaxWidth", &G::childMaxWidth, kFieldFamily)
        .Field("childMinHeight", &G::childMinHeight, kFieldFamily)
        .Field("childMaxHeight", &G::childMaxHeight, kFieldFamily)
        .Field("m_Margin", &G::m_Margin, kFieldPrivate)
        .Method<&G::GroupToString>(kLayoutSlotNames[kLayoutSlotToString], kLayoutVirtual)
        .Method<&G::GroupMargin>(kLayoutSlotNames[kLayoutSlotMargin], kLayoutVirtual)
        .Method<&G::GroupCalcWidth>(kLayoutSlotNames[kLayoutSlotCalcWidth], kLayoutVirtual)
        .Method<&G::GroupCalcHeight>(kLayoutSlotNames[kLayoutSlotCalcHeight], kLayoutVirtual)
        .Method<&G::GroupSetHorizontal>(kLayoutSlotNames[kLayoutSlotSetHorizontal], kLayoutVirtual)
        .Method<&G::GroupSetVertical>(kLayoutSlotNames[kLayoutSlotSetVertical], kLayoutVirtual)
        .Method<&G::GroupApplyStyleSettings>(kLayoutSlotNames[kLayoutSlotApplyStyleSettings], kLayoutVirtual)
        .Method<&G::GroupApplyOptions>(kLayoutSlotNames[kLayoutSlotApplyOptions], kLayoutVirtual)
        .Method<&G::Add>("Add")
        .Method<&G::ResetCursor>("ResetCursor")
        .Method<&G::GetNext>("GetNext")
        .Done();
}

// ---- GUIWordWrapSizer ----------------------------------------------------------------------

void GUIWordWrapSizer::Construct(GUIStyle* style, GUIContent* source, GUILayoutOptionArray* options)
{
    // Starts with all sizes at 0, meaning not set, so that the options below are the only source
    // of given sizes.
    GUILayoutEntry::Construct(0.0f, 0.0f, 0.0f, 0.0f, style);
    // The sizer builds a content object of its own from the source, because measuring happens
    // later, in the size passes, when the caller may have moved on.
    content = GUIContent::New();
    content->Construct(source);
    EntryApplyOptions(options);
    // Remembers which heights the options gave. SizerCalcHeight overwrites minHeight and
    // maxHeight, so those fields could not tell a given height from a measured one on a second
    // run.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

GUIWordWrapSizer* GUIWordWrapSizer::New(GUIStyle* style, GUIContent* source, GUILayoutOptionArray* options)
{
    auto* sizer =
        static_cast<GUIWordWrapSizer*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUIWordWrapSizer>()));
    sizer->Construct(style, source, options);
    return sizer;
}

void GUIWordWrapSizer::SizerCalcWidth()
{
    // Nothing to measure when both are set. A lone MinWidth option already leads here, as it
    // raises the unset maximum too.
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float measuredMin = 0.0f;
    float measuredMax = 0.0f;
    m_Style->CalcMinMaxWidth(content, &measuredMin, &measuredMax);
    // Fills in only what is missing: with MaxWidth(120) the maximum stays 120 and just the minimum
    // is measured.
    if (minWidth == 0.0f)
        minWidth = measuredMin;
    if (maxWidth == 0.0f)
        maxWidth = measuredMax;
}

void GUIWordWrapSizer::SizerCalcHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    // Uses the width from SetHorizontal, so the result follows the line breaks at that width. A
    // run after the width has changed measures afresh.
    const float height = m_Style->CalcHeight(content, rect.get_width());
    // With a forced maximum of 60 and a measured height of 40, the entry ranges from 40 to 60.
    minHeight = forcedMinHeight == 0.0f ? height : forcedMinHeight;
    maxHeight = forcedMaxHeight == 0.0f ? height : forcedMaxHeight;
}

void GUIWordWrapSizer::RegisterManagedClass()
{
    using namespace Managed;
    using S = GUIWordWrapSizer;
    // Only the two size slots are replaced; margins, placement and text output come from the entry
    // class.
    ClassRecord* entryClass = ClassOf<GUILayoutEntry>();
    ClassOf<GUIContent>();
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "GUIWordWrapSizer", entryClass, kTypeAttrSealed)
        .Field("content", &S::content, kFieldPrivate)
        .Field("forcedMinHeight", &S::forcedMinHeight, kFieldPrivate)
        .Field("forcedMaxHeight", &S::forcedMaxHeight, kFieldPrivate)
        .Method<&S::Construct>(".ctor")
        .Method<&S::SizerCalcWidth>(kLayoutSlotNames[kLayoutSlotCalcWidth], kLayoutVirtual)
        .Method<&S::SizerCalcHeight>(kLayoutSlotNames[kLayoutSlotCalcHeight], kLayoutVirtual)
        .Done();
}

// ---- GUIScrollGroup ------------------------------------------------------------------------

GUIScrollGroup* GUIScrollGroup::New()
{
    return static_cast<GUIScrollGroup*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUIScrollGroup>()));
}

void GUIScrollGroup::ScrollCalcWidth()
{
    // Sizes from the options are for the visible area. They are put aside and cleared so that
    // GroupCalcWidth measures the content alone.
    const float notedMin = minWidth;
    const float notedMax = maxWidth;
    if (allowHorizontalScroll)
    {
        minWidth = 0.0f;
        maxWidth = 0.0f;
    }
    GroupCalcWidth();
    // Keeps the full content size before the visible size is cut down; the Set pass compares
    // against it.
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (allowHorizontalScroll)
    {
        // A scrolling area may shrink well below its content: a content minimum of 400 stays in
        // calcMinWidth while minWidth drops to 32. A minimum from the options replaces that cap,
        // and a given maximum also ends stretching.
        if (minWidth > 32.0f)
            minWidth = 32.0f;
        if (notedMin != 0.0f)
            minWidth = notedMin;
        if (notedMax != 0.0f)
        {
            maxWidth = notedMax;
            stretchWidth = 0;
        }
    }
}

void GUIScrollGroup::ScrollSetHorizontal(float x, float width)
{
    float room = width;
    if (needsVerticalScrollbar)
    {
        if (verticalScrollbar == nullptr)
            RaiseNullReferenceException();
        // A vertical bar and its left margin take their width from the content.
        room -= verticalScrollbar->get_fixedWidth() + static_cast<float>(verticalScrollbar->get_margin()->get_left());
    }
    // Content that does not fit is laid out at its full minimum and scrolled: width 200 with a
    // minimum of 300 places the children across 300 and sets clientWidth to 300.
    if (allowHorizontalScroll && room < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GroupSetHorizontal(x, calcMinWidth);
        // GroupSetHorizontal has stored the content width in the rectangle, so the visible width
        // must be written back after it.
        rect.m_Width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    // Here the content fits, so the children share the room left beside the bar, while the
    // rectangle still covers the whole area.
    GroupSetHorizontal(x, room);
    rect.m_Width = width;
    clientWidth = room;
}

void GUIScrollGroup::ScrollCalcHeight()
{
    const float notedMin = minHeight;
    const float notedMax = maxHeight;
    if (allowVerticalScroll)
    {
        minHeight = 0.0f;
        maxHeight = 0.0f;
    }
    GroupCalcHeight();
    // Saved before the bar is added, so calcMinHeight describes the content only.
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // Depends on the decision made in ScrollSetHorizontal, so the horizontal pass must have run
    // before this one.
    if (needsHorizontalScrollbar)
    {
        if (horizontalScrollbar == nullptr)
            RaiseNullReferenceException();
        const float bar =
            horizontalScrollbar->get_fixedHeight() + static_cast<float>(horizontalScrollbar->get_margin()->get_top());
        minHeight += bar;
        maxHeight += bar;
    }
    if (allowVerticalScroll)
    {
        // The cap includes the bar: content of 20 with a bar of 15 makes 35, which is cut to 32.
        if (minHeight > 32.0f)
            minHeight = 32.0f;
        if (notedMin != 0.0f)
            minHeight = notedMin;
        if (notedMax != 0.0f)
        {
            maxHeight = notedMax;
            stretchHeight = 0;
        }
    }
}

void GUIScrollGroup::ScrollSetVertical(float y, float height)
{
    float room = height;
    if (needsHorizontalScrollbar)
    {
        if (horizontalScrollbar == nullptr)
            RaiseNullReferenceException();
        room -= horizontalScrollbar->get_fixedHeight() + static_cast<float>(horizontalScrollbar->get_margin()->get_top());
    }
    if (allowVerticalScroll && room < calcMinHeight)
    {
        // Content too tall calls for a vertical bar that the width pass did not allow for, so the
        // children are laid out again in a narrower area. At width 200 with a bar of 15 and a
        // margin of 1 they get 184, but not less than calcMinWidth.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            if (verticalScrollbar == nullptr)
                RaiseNullReferenceException();
            clientWidth = rect.get_width() - verticalScrollbar->get_fixedWidth() -
                          static_cast<float>(verticalScrollbar->get_margin()->get_left());
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            const float notedWidth = rect.get_width();
            ScrollSetHorizontal(rect.get_x(), clientWidth);
            // Narrower text can wrap into more lines, so the heights are measured again; this
            // updates the calcMinHeight used below.
            ScrollCalcHeight();
            // ScrollSetHorizontal has just stored the narrower width as the rectangle's, but the
            // visible area, bar included, has not changed.
            rect.m_Width = notedWidth;
        }
        const float notedMin = minHeight;
        const float notedMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        // The children get the full content height, and the minimum and maximum of the visible
        // area are put back afterwards.
        GroupSetVertical(y, calcMinHeight);
        minHeight = notedMin;
        maxHeight = notedMax;
        rect.m_Height = height;
        // With height 100 and content of 250, the rectangle stays 100 high and clientHeight
        // becomes 250.
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    // Everything fits, so the children share the height above the horizontal bar, if there is one.
    GroupSetVertical(y, room);
    rect.m_Height = height;
    clientHeight = room;
}

void GUIScrollGroup::RegisterManagedClass()
{
    using namespace Managed;
    using S = GUIScrollGroup;
    // Deriving from the group class leaves margin, style, options and text output to the group's
    // bodies; only the four passes are replaced.
    ClassRecord* groupClass = ClassOf<GUILayoutGroup>();
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "GUIScrollGroup", groupClass, kTypeAttrPublic)
        .Field("calcMinWidth", &S::calcMinWidth)
        .Field("calcMaxWidth", &S::calcMaxWidth)
        .Field("calcMinHeight", &S::calcMinHeight)
        .Field("calcMaxHeight", &S::calcMaxHeight)
        .Field("clientWidth", &S::clientWidth)
        .Field("clientHeight", &S::clientHeight)
        .Field("allowHorizontalScroll", &S::allowHorizontalScroll)
        .Field("allowVerticalScroll", &S::allowVerticalScroll)
        .Field("needsHorizontalScrollbar", &S::needsHorizontalScrollbar)
        .Field("needsVerticalScrollbar", &S::needsVerticalScrollbar)
        .Field("horizontalScrollbar", &S::horizontalScrollbar)
        .Field("verticalScrollbar", &S::verticalScrollbar)
        .Method<&S::ScrollCalcWidth>(kLayoutSlotNames[kLayoutSlotCalcWidth], kLayoutVirtual)
        .Method<&S::ScrollSetHorizontal>(kLayoutSlotNames[kLayoutSlotSetHorizontal], kLayoutVirtual)
        .Method<&S::ScrollCalcHeight>(kLayoutSlotNames[kLayoutSlotCalcHeight], kLayoutVirtual)
        .Method<&S::ScrollSetVertical>(kLayoutSlotNames[kLayoutSlotSetVertical], kLayoutVirtual)
        .Done();
}
} // namespace OrvexEngine

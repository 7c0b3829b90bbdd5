/*
 * Draws automatically placed GUI controls: each wraps its text in a GUIContent, asks
 * GUILayoutUtility::GetRect for a position and hands both to the matching GUI call. Rows and
 * columns are groups opened by BeginLayoutGroup and closed by EndLayoutGroup, so each Begin call
 * needs its End call. Spaces read the direction of the open group to decide which axis they fill.
 * The option factories pair a boxed number with a type, and GUILayoutEntry later reads it by that
 * type: float for sizes, int for stretch weights.
 */
#include "ScriptApi/GUILayout.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"

#include <string>

namespace OrvexEngine
{
namespace
{
// GetRect takes its options as a managed array, so a single option needs an array of length 1
// around it.
GUILayout::OptionArray* GUILayoutOneOption(GUILayoutOption* option)
{
    auto* options =
        static_cast<GUILayout::OptionArray*>(Managed::ArrayNew(Managed::ClassOf<GUILayoutOption>(), 1));
    (*options)[0] = option;
    return options;
}

// The innermost open group of the working cache.
GUILayoutGroup* GUILayoutOpenGroup()
{
    LayoutCache* current = GUILayoutUtility::current;
    // With no cache or no top group the caller gets a managed null reference exception instead of
    // a native crash.
    if (current == nullptr || current->topLevel == nullptr)
        RaiseNullReferenceException();
    return current->topLevel;
}

Managed::ObjectHeader* GUILayoutGroupType()
{
    return Managed::ClassGetSystemType(Managed::ClassOf<GUILayoutGroup>());
}
} // namespace

void GUILayout::Label(Managed::StringObject* text, OptionArray* options)
{
    DoLabel(GUIContent::Temp(text), GUI::get_skin()->get_label(), options);
}

void GUILayout::DoLabel(GUIContent* content, GUIStyle* style, OptionArray* options)
{
    // Content and style must be the same in both calls, or the rectangle would be sized for
    // something other than what is drawn.
    const Rect position = GUILayoutUtility::GetRect(content, style, options);
    GUI::Label(position, content, style);
}

bool GUILayout::Button(Managed::StringObject* text, OptionArray* options)
{
    return DoButton(GUIContent::Temp(text), GUI::get_skin()->get_button(), options);
}

bool GUILayout::DoButton(GUIContent* content, GUIStyle* style, OptionArray* options)
{
    const Rect position = GUILayoutUtility::GetRect(content, style, options);
    return GUI::Button(position, content, style);
}

Managed::StringObject* GUILayout::TextField(Managed::StringObject* text, GUIStyle* style, OptionArray* options)
{
    return DoTextField(text, -1, false, style, options);
}

Managed::StringObject* GUILayout::DoTextField(Managed::StringObject* text, int32_t maxLength, bool multiline,
                                              GUIStyle* style, OptionArray* options)
{
    // The id is requested on every call, focused or not, before anything else, because the focus
    // test below compares against it.
    const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard);
    GUIContent* content;
    const bool focused = GUIUtility::get_keyboardControl() == id;
    // With text "ab" and a pending "c", the field is measured as "abc" so that the unfinished
    // input has room.
    if (focused)
    {
        const std::string composed =
            Managed::StringToUTF8(text) + Managed::StringToUTF8(Input::get_compositionString());
        content = GUIContent::Temp(Managed::StringNew(composed.c_str()));
    }
    else
        content = GUIContent::Temp(text);
    const Rect position = GUILayoutUtility::GetRect(content, style, options);
    // Goes back to the committed text after measuring. Otherwise the pending characters would
    // enter the edited content and come back to the caller as if they had been typed.
    if (focused)
        content = GUIContent::Temp(text);
    GUI::DoTextField(position, id, content, multiline, maxLength, style, nullptr, u'\0');
    return content->m_Text;
}

void GUILayout::Space(float pixels)
{
    GUIUtility::CheckOnGUI();
    // Space(10) in a column asks for 0 by 10 with Height(10). That option sets minimum and maximum
    // to 10 and clears the stretch weight, so spare room does not enlarge the space.
    if (GUILayoutOpenGroup()->isVertical)
        GUILayoutUtility::GetRect(0.0f, pixels, GUILayoutUtility::get_spaceStyle(), GUILayoutOneOption(Height(pixels)));
    else
        GUILayoutUtility::GetRect(pixels, 0.0f, GUILayoutUtility::get_spaceStyle(), GUILayoutOneOption(Width(pixels)));
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    GUILayoutOption* option = GUILayoutOpenGroup()->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    // Replaces the weight 1 from the factory and stays a boxed int, as the entry reads it with
    // IntValue. With 100 units spare beside a neighbour of weight 1, the space takes 100 * 10000 /
    // 10001, about 99.99; two such spaces share the room equally.
    option->value = ValueTypes::BoxInt(10000);
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::get_spaceStyle(), GUILayoutOneOption(option));
}

void GUILayout::BeginHorizontal(OptionArray* options)
{
    BeginHorizontal(GUIContent::get_none(), GUIStyle::get_none(), options);
}

void GUILayout::BeginHorizontal(GUIContent* content, GUIStyle* style, OptionArray* options)
{
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutGroup(style, options, GUILayoutGroupType());
    // The direction is set before any child is added, because Space and FlexibleSpace read it and
    // the group's size passes branch on it.
    group->isVertical = false;
    // The box is issued before the caller's controls, so those are drawn on top of it.
    if (style != GUIStyle::get_none() || content != GUIContent::get_none())
        GUI::Box(group->rect, content, style);
}

void GUILayout::EndHorizontal()
{
    // Closes the open group without checking its direction; the call is the same as in
    // EndVertical.
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginVertical(OptionArray* options)
{
    BeginVertical(GUIContent::get_none(), GUIStyle::get_none(), options);
}

void GUILayout::BeginVertical(GUIContent* content, GUIStyle* style, OptionArray* options)
{
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutGroup(style, options, GUILayoutGroupType());
    group->isVertical = true;
    if (style != GUIStyle::get_none())
        GUI::Box(group->rect, content, style);
}

void GUILayout::EndVertical()
{
    GUILayoutUtility::EndLayoutGroup();
}

GUILayoutOption* GUILayout::Width(float width)
{
    return GUILayoutOption::New(GUILayoutOption::Type::fixedWidth, ValueTypes::BoxFloat(width));
}

GUILayoutOption* GUILayout::Height(float height)
{
    return GUILayoutOption::New(GUILayoutOption::Type::fixedHeight, ValueTypes::BoxFloat(height));
}

GUILayoutOption* GUILayout::MinWidth(float minWidth)
{
    // When applied, a minimum also raises a smaller maximum, including the unset value 0.
    return GUILayoutOption::New(GUILayoutOption::Type::minWidth, ValueTypes::BoxFloat(minWidth));
}

GUILayoutOption* GUILayout::ExpandWidth(bool expand)
{
    return GUILayoutOption::New(GUILayoutOption::Type::stretchWidth, ValueTypes::BoxInt(expand ? 1 : 0));
}

GUILayoutOption* GUILayout::ExpandHeight(bool expand)
{
    return GUILayoutOption::New(GUILayoutOption::Type::stretchHeight, ValueTypes::BoxInt(expand ? 1 : 0));
}

void GUILayout::RegisterManagedClass()
{
    using namespace Managed;
    using L = GUILayout;
    const uint16_t kStatic = kMethodPublic | kMethodStatic;
    // Called for its effect only: it makes the option class available before the methods that
    // mention it are registered.
    ClassOf<GUILayoutOption>();
    ClassBuilder<L>(kEngineAssemblyFileName, kEngine, "GUILayout", nullptr, kTypeAttrPublic)
        .Method<&L::Label>("Label", kStatic)
        .Method<&L::DoLabel>("DoLabel", kMethodPrivate | kMethodStatic)
        .Method<&L::Button>("Button", kStatic)
        .Method<&L::DoButton>("DoButton", kMethodPrivate | kMethodStatic)
        .Method<&L::TextField>("TextField", kStatic)
        .Method<&L::DoTextField>("DoTextField", kMethodPrivate | kMethodStatic)
        .Method<&L::Space>("Space", kStatic)
        .Method<&L::FlexibleSpace>("FlexibleSpace", kStatic)
        .Method<static_cast<void (*)(OptionArray*)>(&L::BeginHorizontal)>("BeginHorizontal", kStatic)
        .Method<static_cast<void (*)(GUIContent*, GUIStyle*, OptionArray*)>(&L::BeginHorizontal)>("BeginHorizontal",
                                                                                                   kStatic)
        .Method<&L::EndHorizontal>("EndHorizontal", kStatic)
        .Method<static_cast<void (*)(OptionArray*)>(&L::BeginVertical)>("BeginVertical", kStatic)
        .Method<static_cast<void (*)(GUIContent*, GUIStyle*, OptionArray*)>(&L::BeginVertical)>("BeginVertical",
                                                                                                 kStatic)
        .Method<&L::EndVertical>("EndVertical", kStatic)
        .Method<&L::Width>("Width", kStatic)
        .Method<&L::Height>("Height", kStatic)
        .Method<&L::MinWidth>("MinWidth", kStatic)
        .Method<&L::ExpandWidth>("ExpandWidth", kStatic)
        .Method<&L::ExpandHeight>("ExpandHeight", kStatic)
        .Done();
}
} // namespace OrvexEngine

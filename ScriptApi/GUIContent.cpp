/*
 * Builds the content objects that controls take and looks after four shared ones. Methods that use
 * the shared objects call EnsureStatics first, which creates all four together. Temp then refills
 * one of them for each call, and ClearStaticCache empties the scratch ones again.
 */
#include "ScriptApi/GUIContent.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
// All four are null until EnsureStatics runs, so read them through the methods below or call it
// first.
GUIContent* GUIContent::none = nullptr;
GUIContent* GUIContent::s_Text = nullptr;
GUIContent* GUIContent::s_Image = nullptr;
GUIContent* GUIContent::s_TextImage = nullptr;

GUIContent::GUIContent() : m_Text(Managed::StringNew("")), m_Image(nullptr), m_Tooltip(Managed::StringNew(""))
{
}

// Runs on an object that is already allocated, as a managed constructor does, and therefore sets
// all three fields.
void GUIContent::Construct(Managed::StringObject* text)
{
    m_Text = text;
    m_Image = nullptr;
    m_Tooltip = Managed::StringNew("");
}

// A shallow copy: both contents then share the same string objects and the same image.
void GUIContent::Construct(GUIContent* src)
{
    if (src == nullptr)
        RaiseNullReferenceException();
    m_Text = src->m_Text;
    m_Image = src->m_Image;
    m_Tooltip = src->m_Tooltip;
}

GUIContent* GUIContent::New()
{
    return static_cast<GUIContent*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUIContent>()));
}

GUIContent* GUIContent::New(Managed::StringObject* text)
{
    // Allocates without running a constructor, unlike the overload above; Construct has to follow
    // before the object is used.
    auto* content = static_cast<GUIContent*>(Managed::ObjectNew(Managed::ClassOf<GUIContent>()));
    content->Construct(text);
    return content;
}

// The statics live in the collector-scanned fields registered below; the class initialiser runs
// on the first use of any of them.
void GUIContent::EnsureStatics()
{
    // Tests none alone, which works because it is assigned last: once it is set, the scratch
    // contents exist too.
    if (none != nullptr)
        return;
    s_Text = New();
    s_Image = New();
    s_TextImage = New();
    none = New(Managed::StringNew(""));
}

GUIContent* GUIContent::get_none()
{
    EnsureStatics();
    return none;
}

GUIContent* GUIContent::Temp(Managed::StringObject* t)
{
    EnsureStatics();
    s_Text->m_Text = t;
    // Reset each time, so a tooltip left by an earlier user of the shared object does not show up
    // with the new text.
    s_Text->m_Tooltip = Managed::StringNew("");
    return s_Text;
}

// Clears only what each scratch content is there to carry; tooltips and the shared empty content
// are left as they are. Afterwards s_Text has a null text until Temp sets one.
void GUIContent::ClearStaticCache()
{
    EnsureStatics();
    s_Text->m_Text = nullptr;
    s_Image->m_Image = nullptr;
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}

void GUIContent::RegisterManagedClass()
{
    using namespace Managed;
    using C = GUIContent;
    // The fields are private to scripts, so each carries SerializeField to be serialised all the
    // same. The two ".ctor" entries are the Construct overloads, told apart by their parameter.
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "GUIContent", nullptr,
                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_Text", &C::m_Text, kFieldPrivate, {ClassOf<SerializeField>()})
        .Field("m_Image", &C::m_Image, kFieldPrivate, {ClassOf<SerializeField>()})
        .Field("m_Tooltip", &C::m_Tooltip, kFieldPrivate, {ClassOf<SerializeField>()})
        .StaticField("s_Text", &C::s_Text, kFieldPrivate)
        .StaticField("s_Image", &C::s_Image, kFieldPrivate)
        .StaticField("s_TextImage", &C::s_TextImage, kFieldPrivate)
        .StaticField("none", &C::none)
        .Method<static_cast<void (C::*)(Managed::StringObject*)>(&C::Construct)>(".ctor")
        .Method<static_cast<void (C::*)(GUIContent*)>(&C::Construct)>(".ctor")
        .Method<&C::get_text>("get_text")
        .Method<&C::set_text>("set_text")
        .Method<&C::Temp>("Temp", kMethodPublic | kMethodStatic)
        .Method<&C::ClearStaticCache>("ClearStaticCache", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace OrvexEngine

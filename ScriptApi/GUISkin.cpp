#include "ScriptApi/GUISkin.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <string>

namespace OrvexEngine
{
namespace
{
// The built-in styles in the cache's order with their registered names.
struct GUISkinBuiltinStyle
{
    GUIStyle* GUISkin::*field;
    const char* name;
};
constexpr GUISkinBuiltinStyle kGUISkinBuiltinStyles[] = {
    {&GUISkin::m_box, "box"},
    {&GUISkin::m_button, "button"},
    {&GUISkin::m_toggle, "toggle"},
    {&GUISkin::m_label, "label"},
    {&GUISkin::m_window, "window"},
    {&GUISkin::m_textField, "textfield"},
    {&GUISkin::m_textArea, "textarea"},
    {&GUISkin::m_horizontalSlider, "horizontalslider"},
    {&GUISkin::m_horizontalSliderThumb, "horizontalsliderthumb"},
    {&GUISkin::m_verticalSlider, "verticalslider"},
    {&GUISkin::m_verticalSliderThumb, "verticalsliderthumb"},
    {&GUISkin::m_horizontalScrollbar, "horizontalscrollbar"},
    {&GUISkin::m_horizontalScrollbarThumb, "horizontalscrollbarthumb"},
    {&GUISkin::m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"},
    {&GUISkin::m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton"},
    {&GUISkin::m_verticalScrollbar, "verticalscrollbar"},
    {&GUISkin::m_verticalScrollbarThumb, "verticalscrollbarthumb"},
    {&GUISkin::m_verticalScrollbarUpButton, "verticalscrollbarupbutton"},
    {&GUISkin::m_verticalScrollbarDownButton, "verticalscrollbardownbutton"},
    {&GUISkin::m_ScrollView, "scrollview"},
};
} // namespace

// --- GUISettings ---------------------------------------------------------------------------------

GUISettings* GUISettings::New()
{
    return static_cast<GUISettings*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUISettings>()));
}

void GUISettings::RegisterManagedClass()
{
    using namespace Managed;
    using S = GUISettings;
    ClassRecord* stored = ClassOf<SerializeField>();
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "GUISettings", nullptr, kSealed | kTypeAttrSerializable)
        .Field("m_DoubleClickSelectsWord", &S::m_DoubleClickSelectsWord, kFieldPrivate, {stored})
        .Field("m_TripleClickSelectsLine", &S::m_TripleClickSelectsLine, kFieldPrivate, {stored})
        .Field("m_CursorColor", &S::m_CursorColor, kFieldPrivate, {stored})
        .Field("m_CursorFlashSpeed", &S::m_CursorFlashSpeed, kFieldPrivate, {stored})
        .Field("m_SelectionColor", &S::m_SelectionColor, kFieldPrivate, {stored})
        .Method<&S::get_doubleClickSelectsWord>("get_doubleClickSelectsWord")
        .Method<&S::get_tripleClickSelectsLine>("get_tripleClickSelectsLine")
        .Method<&S::get_cursorColor>("get_cursorColor")
        .Method<&S::get_cursorFlashSpeed>("get_cursorFlashSpeed")
        .Method<&S::get_selectionColor>("get_selectionColor")
        .Done();
}

// --- SkinChangedDelegate -------------------------------------------------------------------------

SkinChangedDelegate* SkinChangedDelegate::New(Managed::ObjectHeader* target, const Managed::MethodRecord* method)
{
    return static_cast<SkinChangedDelegate*>(
        Managed::DelegateNew(Managed::ClassOf<SkinChangedDelegate>(), target, method));
}

void SkinChangedDelegate::RegisterManagedClass()
{
    // A nested type of GUISkin in the engine assembly.
    Managed::ClassBuilder<SkinChangedDelegate>(kEngineAssemblyFileName, kEngine, "GUISkin/SkinChangedDelegate",
                                               Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

// --- GUISkin -------------------------------------------------------------------------------------

GUISkin::GUISkin()
{
    m_Settings = GUISettings::New();
    m_CustomStyles = static_cast<Managed::Array<GUIStyle*>*>(Managed::ArrayNew(Managed::ClassOf<GUIStyle>(), 1));
}

void GUISkin::OnEnable()
{
    Apply();
}

void GUISkin::Apply()
{
    if (m_CustomStyles == nullptr)
        Debug::Log(Managed::StringNew("custom styles is null"));
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    for (const GUISkinBuiltinStyle& entry : kGUISkinBuiltinStyles)
        if (this->*entry.field == nullptr)
            this->*entry.field = GUIStyle::New();
    styles = Managed::DictionaryNew(Managed::DictionaryKeyComparison::OrdinalIgnoreCase);
    for (const GUISkinBuiltinStyle& entry : kGUISkinBuiltinStyles)
    {
        Managed::StringObject* name = Managed::StringNew(entry.name);
        Managed::DictionarySet(styles, name, this->*entry.field);
        (this->*entry.field)->set_name(name);
    }
    if (m_CustomStyles != nullptr)
        for (int32_t i = 0; i < m_CustomStyles->m_Length; ++i)
        {
            GUIStyle* style = (*m_CustomStyles)[i];
            if (style != nullptr)
                Managed::DictionarySet(styles, style->get_name(), style);
        }
    GUIStyle* error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

Ref<Font> GUISkin::get_font()
{
    return m_Font;
}

void GUISkin::set_font(Ref<Font> value)
{
    m_Font = value;
    if (current == this)
        GUIStyle::SetDefaultFont(m_Font);
    Apply();
}

#define ORVEX_GUISKIN_STYLE_SETTER(property, field)                                                                    \
    void GUISkin::set_##property(GUIStyle* value)                                                                      \
    {                                                                                                                  \
        field = value;                                                                                                 \
        Apply();                                                                                                       \
    }
ORVEX_GUISKIN_STYLE_SETTER(box, m_box)
ORVEX_GUISKIN_STYLE_SETTER(button, m_button)
ORVEX_GUISKIN_STYLE_SETTER(toggle, m_toggle)
ORVEX_GUISKIN_STYLE_SETTER(label, m_label)
ORVEX_GUISKIN_STYLE_SETTER(textField, m_textField)
ORVEX_GUISKIN_STYLE_SETTER(textArea, m_textArea)
ORVEX_GUISKIN_STYLE_SETTER(window, m_window)
ORVEX_GUISKIN_STYLE_SETTER(horizontalSlider, m_horizontalSlider)
ORVEX_GUISKIN_STYLE_SETTER(horizontalSliderThumb, m_horizontalSliderThumb)
ORVEX_GUISKIN_STYLE_SETTER(verticalSlider, m_verticalSlider)
ORVEX_GUISKIN_STYLE_SETTER(verticalSliderThumb, m_verticalSliderThumb)
ORVEX_GUISKIN_STYLE_SETTER(horizontalScrollbar, m_horizontalScrollbar)
ORVEX_GUISKIN_STYLE_SETTER(horizontalScrollbarThumb, m_horizontalScrollbarThumb)
ORVEX_GUISKIN_STYLE_SETTER(horizontalScrollbarLeftButton, m_horizontalScrollbarLeftButton)
ORVEX_GUISKIN_STYLE_SETTER(horizontalScrollbarRightButton, m_horizontalScrollbarRightButton)
ORVEX_GUISKIN_STYLE_SETTER(verticalScrollbar, m_verticalScrollbar)
ORVEX_GUISKIN_STYLE_SETTER(verticalScrollbarThumb, m_verticalScrollbarThumb)
ORVEX_GUISKIN_STYLE_SETTER(verticalScrollbarUpButton, m_verticalScrollbarUpButton)
ORVEX_GUISKIN_STYLE_SETTER(verticalScrollbarDownButton, m_verticalScrollbarDownButton)
ORVEX_GUISKIN_STYLE_SETTER(scrollView, m_ScrollView)
#undef ORVEX_GUISKIN_STYLE_SETTER

void GUISkin::set_customStyles(Managed::Array<GUIStyle*>* value)
{
    m_CustomStyles = value;
    Apply();
}

GUIStyle* GUISkin::get_error()
{
    if (ms_Error == nullptr)
        ms_Error = GUIStyle::New();
    return ms_Error;
}

GUIStyle* GUISkin::FindStyle(Managed::StringObject* styleName)
{
    if (!Ref<GUISkin>(this))
    {
        Debug::LogError(Managed::StringNew("GUISkin is NULL"));
        return nullptr;
    }
    if (styles == nullptr)
        BuildStyleCache();
    Managed::ObjectHeader* style = nullptr;
    if (!Managed::DictionaryTryGetValueChecked(styles, styleName, &style))
        return nullptr;
    return static_cast<GUIStyle*>(style);
}

GUIStyle* GUISkin::GetStyle(Managed::StringObject* styleName)
{
    if (GUIStyle* style = FindStyle(styleName))
        return style;
    Event* current = Event::get_current();
    if (current == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    // A destroyed skin has no name left to read: its warning names none.
    const std::string skinName = Ref<GUISkin>(this) ? Managed::StringToUTF8(get_name()) : std::string();
    const std::string text = "Unable to find style '" + Managed::StringToUTF8(styleName) + "' in skin '" +
                             skinName + "' " + EventTypeName(current->get_type());
    Debug::LogWarning(Managed::StringNew(text.c_str()));
    return get_error();
}

Managed::DictionaryValueEnumerator* GUISkin::GetEnumerator()
{
    if (styles == nullptr)
        BuildStyleCache();
    return Managed::DictionaryValueEnumerator::New(styles);
}

void GUISkin::MakeCurrent()
{
    current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (m_SkinChanged != nullptr)
    {
        Managed::ExceptionObject* exception = nullptr;
        Managed::DelegateInvoke(m_SkinChanged, nullptr, &exception);
        if (exception != nullptr)
            Managed::Raise(exception);
    }
}

void GUISkin::RegisterManagedClass()
{
    using namespace Managed;
    using K = GUISkin;
    const uint16_t publicStatic = kMethodPublic | kMethodStatic;
    ClassOf<GUIStyle>();
    ClassOf<GUISettings>();
    ClassOf<SkinChangedDelegate>();
    ClassRecord* stored = ClassOf<SerializeField>();
    ClassBuilder<K>(kEngineAssemblyFileName, kEngine, "GUISkin", ClassOf<ScriptableObject>(), kSealed)
        .Field("m_Font", &K::m_Font, kFieldPrivate, {stored})
        .Field("m_box", &K::m_box, kFieldPrivate, {stored})
        .Field("m_button", &K::m_button, kFieldPrivate, {stored})
        .Field("m_toggle", &K::m_toggle, kFieldPrivate, {stored})
        .Field("m_label", &K::m_label, kFieldPrivate, {stored})
        .Field("m_textField", &K::m_textField, kFieldPrivate, {stored})
        .Field("m_textArea", &K::m_textArea, kFieldPrivate, {stored})
        .Field("m_window", &K::m_window, kFieldPrivate, {stored})
        .Field("m_horizontalSlider", &K::m_horizontalSlider, kFieldPrivate, {stored})
        .Field("m_horizontalSliderThumb", &K::m_horizontalSliderThumb, kFieldPrivate, {stored})
        .Field("m_verticalSlider", &K::m_verticalSlider, kFieldPrivate, {stored})
        .Field("m_verticalSliderThumb", &K::m_verticalSliderThumb, kFieldPrivate, {stored})
        .Field("m_horizontalScrollbar", &K::m_horizontalScrollbar, kFieldPrivate, {stored})
        .Field("m_horizontalScrollbarThumb", &K::m_horizontalScrollbarThumb, kFieldPrivate, {stored})
        .Field("m_horizontalScrollbarLeftButton", &K::m_horizontalScrollbarLeftButton, kFieldPrivate, {stored})
        .Field("m_horizontalScrollbarRightButton", &K::m_horizontalScrollbarRightButton, kFieldPrivate, {stored})
        .Field("m_verticalScrollbar", &K::m_verticalScrollbar, kFieldPrivate, {stored})
        .Field("m_verticalScrollbarThumb", &K::m_verticalScrollbarThumb, kFieldPrivate, {stored})
        .Field("m_verticalScrollbarUpButton", &K::m_verticalScrollbarUpButton, kFieldPrivate, {stored})
        .Field("m_verticalScrollbarDownButton", &K::m_verticalScrollbarDownButton, kFieldPrivate, {stored})
        .Field("m_ScrollView", &K::m_ScrollView, kFieldPrivate, {stored})
        .Field("m_CustomStyles", &K::m_CustomStyles, kFieldPrivate, {stored})
        .Field("m_Settings", &K::m_Settings, kFieldPrivate, {stored})
        .Field("styles", &K::styles, kFieldPrivate | kFieldNotSerialized)
        .StaticField("ms_Error", &K::ms_Error, kFieldPrivate)
        .StaticField("m_SkinChanged", &K::m_SkinChanged, kFieldPrivate)
        .StaticField("current", &K::current, kFieldPrivate)
        .Method<&K::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&K::Apply>("Apply", kMethodPrivate)
        .Method<&K::BuildStyleCache>("BuildStyleCache", kMethodPrivate)
        .Method<&K::get_font>("get_font")
        .Method<&K::set_font>("set_font")
        .Method<&K::get_box>("get_box")
        .Method<&K::set_box>("set_box")
        .Method<&K::get_button>("get_button")
        .Method<&K::set_button>("set_button")
        .Method<&K::get_toggle>("get_toggle")
        .Method<&K::set_toggle>("set_toggle")
        .Method<&K::get_label>("get_label")
        .Method<&K::set_label>("set_label")
        .Method<&K::get_textField>("get_textField")
        .Method<&K::set_textField>("set_textField")
        .Method<&K::get_textArea>("get_textArea")
        .Method<&K::set_textArea>("set_textArea")
        .Method<&K::get_window>("get_window")
        .Method<&K::set_window>("set_window")
        .Method<&K::get_horizontalSlider>("get_horizontalSlider")
        .Method<&K::set_horizontalSlider>("set_horizontalSlider")
        .Method<&K::get_horizontalSliderThumb>("get_horizontalSliderThumb")
        .Method<&K::set_horizontalSliderThumb>("set_horizontalSliderThumb")
        .Method<&K::get_verticalSlider>("get_verticalSlider")
        .Method<&K::set_verticalSlider>("set_verticalSlider")
        .Method<&K::get_verticalSliderThumb>("get_verticalSliderThumb")
        .Method<&K::set_verticalSliderThumb>("set_verticalSliderThumb")
        .Method<&K::get_horizontalScrollbar>("get_horizontalScrollbar")
        .Method<&K::set_horizontalScrollbar>("set_horizontalScrollbar")
        .Method<&K::get_horizontalScrollbarThumb>("get_horizontalScrollbarThumb")
        .Method<&K::set_horizontalScrollbarThumb>("set_horizontalScrollbarThumb")
        .Method<&K::get_horizontalScrollbarLeftButton>("get_horizontalScrollbarLeftButton")
        .Method<&K::set_horizontalScrollbarLeftButton>("set_horizontalScrollbarLeftButton")
        .Method<&K::get_horizontalScrollbarRightButton>("get_horizontalScrollbarRightButton")
        .Method<&K::set_horizontalScrollbarRightButton>("set_horizontalScrollbarRightButton")
        .Method<&K::get_verticalScrollbar>("get_verticalScrollbar")
        .Method<&K::set_verticalScrollbar>("set_verticalScrollbar")
        .Method<&K::get_verticalScrollbarThumb>("get_verticalScrollbarThumb")
        .Method<&K::set_verticalScrollbarThumb>("set_verticalScrollbarThumb")
        .Method<&K::get_verticalScrollbarUpButton>("get_verticalScrollbarUpButton")
        .Method<&K::set_verticalScrollbarUpButton>("set_verticalScrollbarUpButton")
        .Method<&K::get_verticalScrollbarDownButton>("get_verticalScrollbarDownButton")
        .Method<&K::set_verticalScrollbarDownButton>("set_verticalScrollbarDownButton")
        .Method<&K::get_scrollView>("get_scrollView")
        .Method<&K::set_scrollView>("set_scrollView")
        .Method<&K::get_customStyles>("get_customStyles")
        .Method<&K::set_customStyles>("set_customStyles")
        .Method<&K::get_settings>("get_settings")
        .Method<&K::get_error>("get_error", publicStatic)
        .Method<&K::GetStyle>("GetStyle")
        .Method<&K::FindStyle>("FindStyle")
        .Method<&K::GetEnumerator>("GetEnumerator", kMethodPublic | kMethodVirtual)
        .Method<&K::MakeCurrent>("MakeCurrent", kMethodPrivate)
        .Done();
}
} // namespace OrvexEngine

/*
 * Lets scripts open, query and close an on-screen keyboard by passing their calls to natives bound
 * by signature string. Every Open overload ends in Construct, which packs the options into an
 * argument record and gives it to the constructor helper with the two strings. After that, the
 * instance members pass the managed object itself to their slots. Release runs from the destructor
 * through Finalize to Destroy. Whether the platform is supported and whether input is hidden are
 * static questions that need no keyboard.
 */
#include "ScriptApi/TouchScreenKeyboard.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Internal/ProtectedFinalizer.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

// Lives in the global namespace, as the record does, so argument-dependent lookup on the pointer
// type finds it. Each entry ties a managed field name to the member holding it. Construct fills
// the same struct, so the two must change together.
void RegisterManagedClass(TouchScreenKeyboard_InternalConstructorHelperArguments*)
{
    using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;
    using namespace Managed;
    ClassBuilder<Arguments>(kEngineAssemblyFileName, OrvexEngine::kEngine,
                            "TouchScreenKeyboard_InternalConstructorHelperArguments", nullptr, OrvexEngine::kSealed)
        .Field("keyboardType", &Arguments::keyboardType)
        .Field("autocorrection", &Arguments::autocorrection)
        .Field("multiline", &Arguments::multiline)
        .Field("secure", &Arguments::secure)
        .Field("alert", &Arguments::alert)
        .Done();
}

namespace OrvexEngine
{
namespace
{
using Self = ScriptingObjectPtr;
// The C++ type of a slot has to agree with the managed signature in its string. An instance method
// takes the object as an extra first argument that the string leaves out, and a managed reference
// parameter, written with an ampersand, arrives as a pointer.
InternalCallSlot<void(Self, TouchScreenKeyboard_InternalConstructorHelperArguments*, ScriptingStringPtr,
                      ScriptingStringPtr)>
    s_KeyboardConstructorHelper{"OrvexEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
                        "OrvexEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,"
                        "System.String)"};
InternalCallSlot<void(Self)> s_KeyboardDestroy{"OrvexEngine.TouchScreenKeyboard::Destroy()"};
InternalCallSlot<ScriptingStringPtr(Self)> s_KeyboardGetText{"OrvexEngine.TouchScreenKeyboard::get_text()"};
InternalCallSlot<void(Self, ScriptingStringPtr)> s_KeyboardSetText{"OrvexEngine.TouchScreenKeyboard::set_text(System.String)"};
// No object argument here: the managed property is static, so the setting belongs to no single
// keyboard.
InternalCallSlot<void(bool)> s_KeyboardSetHideInput{"OrvexEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)"};
InternalCallSlot<bool(Self)> s_KeyboardGetActive{"OrvexEngine.TouchScreenKeyboard::get_active()"};
InternalCallSlot<void(Self, bool)> s_KeyboardSetActive{"OrvexEngine.TouchScreenKeyboard::set_active(System.Boolean)"};
InternalCallSlot<bool(Self)> s_KeyboardGetDone{"OrvexEngine.TouchScreenKeyboard::get_done()"};
InternalCallSlot<bool(Self)> s_KeyboardGetWasCanceled{"OrvexEngine.TouchScreenKeyboard::get_wasCanceled()"};

// The runtime's checked conversion of a signed word to an unsigned one.
uint32_t CheckedToUInt32(int32_t value)
{
    // The enum's own values 0 to 7 pass unchanged. Without the test, -1 would wrap to 4294967295
    // and reach the native as a large keyboard type.
    if (value < 0)
        Managed::RaiseFromName("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    return uint32_t(value);
}
} // namespace

TouchScreenKeyboard::~TouchScreenKeyboard()
{
    // The lambda captures nothing, so the object travels as the separate second argument and is
    // cast back from its header type before Finalize is called.
    RunFinalizerOnCollectorThread(
        [](Managed::ObjectHeader* keyboard) { static_cast<TouchScreenKeyboard*>(keyboard)->Finalize(); }, this);
}

void TouchScreenKeyboard::Finalize()
{
    FinalizeProtected(this, [this] { Destroy(); });
}

void TouchScreenKeyboard::Construct(Managed::StringObject* text, TouchScreenKeyboardType keyboardType,
                                    bool autocorrection, bool multiline, bool secure, bool alert,
                                    Managed::StringObject* textPlaceholder)
{
    // The braces zero the record, so a member not assigned below reaches the native as zero and
    // not as stack contents.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments{};
    // Stays ahead of the helper call, so a failed conversion leaves before any native has run.
    // When the call came through Open, the managed object has already been allocated by then.
    arguments.keyboardType = CheckedToUInt32(int32_t(keyboardType));
    // The record carries its flags as the numbers 1 and 0, not as bool.
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    // The record is a local, so its address holds good only for the length of this call. The
    // strings travel beside it, as they have no field in it.
    s_KeyboardConstructorHelper(this, &arguments, text, textPlaceholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(Managed::StringObject* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure, bool alert,
                                               Managed::StringObject* textPlaceholder)
{
    // ObjectNew is given only the class, so Construct has to follow before the object is handed
    // out. The two shorter overloads come through here as well.
    auto* keyboard = static_cast<TouchScreenKeyboard*>(Managed::ObjectNew(Managed::ClassOf<TouchScreenKeyboard>()));
    keyboard->Construct(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
    return keyboard;
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(Managed::StringObject* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline)
{
    // The placeholder is a newly made empty string, not null.
    return Open(text, keyboardType, autocorrection, multiline, false, false, Managed::StringNew(""));
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(Managed::StringObject* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, Managed::StringNew(""));
}

bool TouchScreenKeyboard::get_isSupported()
{
    // The platform is asked on each call and nothing about the device is examined. Platforms not
    // listed fall to false, so a new player with a keyboard needs its own case here.
    switch (Application::get_platform())
    {
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::Android:
    case RuntimePlatform::WP8Player:
    case RuntimePlatform::BlackBerryPlayer:
    case RuntimePlatform::TizenPlayer:
    case RuntimePlatform::PSM:
        return true;
    default:
        return false;
    }
}

// Finalize calls this to release the keyboard, and it is registered as private.
void TouchScreenKeyboard::Destroy() { s_KeyboardDestroy(this); }
Managed::StringObject* TouchScreenKeyboard::get_text() { return s_KeyboardGetText(this); }
void TouchScreenKeyboard::set_text(Managed::StringObject* value) { s_KeyboardSetText(this, value); }
void TouchScreenKeyboard::set_hideInput(bool value) { s_KeyboardSetHideInput(value); }
bool TouchScreenKeyboard::get_active() { return s_KeyboardGetActive(this); }
void TouchScreenKeyboard::set_active(bool value) { s_KeyboardSetActive(this, value); }
bool TouchScreenKeyboard::get_done() { return s_KeyboardGetDone(this); }
bool TouchScreenKeyboard::get_wasCanceled() { return s_KeyboardGetWasCanceled(this); }

void TouchScreenKeyboard::RegisterManagedClass()
{
    using namespace Managed;
    using K = TouchScreenKeyboard;
    using Type = TouchScreenKeyboardType;
    using S = StringObject;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // The three Open entries share one managed name, and the bare address of Open would be
    // ambiguous, so each is cast to its exact signature to pick the overload. A new overload needs
    // its own cast and entry.
    ClassBuilder<K>(kEngineAssemblyFileName, kEngine, "TouchScreenKeyboard", nullptr, kSealed)
        .Field("m_Ptr", &K::m_Ptr, kFieldPrivate)
        .Method<&K::Construct>(".ctor")
        .Method<static_cast<K* (*)(S*, Type, bool, bool, bool, bool, S*)>(&K::Open)>("Open", s)
        .Method<static_cast<K* (*)(S*, Type, bool, bool)>(&K::Open)>("Open", s)
        .Method<static_cast<K* (*)(S*, Type, bool, bool, bool)>(&K::Open)>("Open", s)
        .Method<&K::Destroy>("Destroy", kMethodPrivate)
        .Method<&K::get_isSupported>("get_isSupported", s)
        .Method<&K::get_text>("get_text")
        .Method<&K::set_text>("set_text")
        .Method<&K::set_hideInput>("set_hideInput", s)
        .Method<&K::get_active>("get_active")
        .Method<&K::set_active>("set_active")
        .Method<&K::get_done>("get_done")
        .Method<&K::get_wasCanceled>("get_wasCanceled")
        .Done();
}

void RegisterManagedClass(TouchScreenKeyboardType*)
{
    // Only the type itself is described: no entries are added for the names of the enum's values.
    Managed::ClassBuilder<TouchScreenKeyboardType>(kEngineAssemblyFileName, kEngine, "TouchScreenKeyboardType",
                                                   nullptr, kSealed)
        .Done();
}
} // namespace OrvexEngine

#pragma once
// A stand-in for the scripting API's managed TouchScreenKeyboard: an object with the pointer field
// the natives keep their record in, in a test image of its own.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

struct TouchScreenKeyboardStandIn : Managed::ObjectHeader
{
    void* m_Ptr;

    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<TouchScreenKeyboardStandIn>("GlueKeyboardStandIns.dll", "OrvexEngine",
                                                          "TouchScreenKeyboard")
            .Field(kTouchScreenKeyboardPointerField, &TouchScreenKeyboardStandIn::m_Ptr, Managed::kFieldPrivate)
            .Done();
    }
};

// A managed keyboard after its constructor.
inline ScriptingObjectPtr NewManagedKeyboard(TouchScreenKeyboard_InternalConstructorHelperArguments arguments,
                                             const char* text, const char* placeholder)
{
    ScriptingObjectPtr o = ScriptingObjectNew(Managed::ClassOf<TouchScreenKeyboardStandIn>());
    TouchScreenKeyboard_InternalConstructorHelper(o, &arguments, text ? ScriptingStringNew(text) : nullptr,
                                                  placeholder ? ScriptingStringNew(placeholder) : nullptr);
    return o;
}

inline ScriptingObjectPtr NewManagedKeyboardWithoutNative()
{
    return ScriptingObjectNew(Managed::ClassOf<TouchScreenKeyboardStandIn>());
}

inline void* KeyboardPointerFieldOf(ScriptingObjectPtr o)
{
    return static_cast<TouchScreenKeyboardStandIn*>(o)->m_Ptr;
}

#pragma once
// Script objects of the shapes the GUI natives read, for tests that run without the scripting
// API's classes: a content with "m_Text", "m_Image" and "m_Tooltip", a style keeping its native
// record's address in "m_Ptr", and a plain object standing for window functions and skins.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

namespace GUIScriptTestObjects
{
struct Content : Managed::ObjectHeader
{
    Managed::StringObject* m_Text;
    Managed::ObjectHeader* m_Image;
    Managed::StringObject* m_Tooltip;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<Content>("IMGUITests.dll", "IMGUITests", "Content")
            .Field("m_Text", &Content::m_Text)
            .Field("m_Image", &Content::m_Image)
            .Field("m_Tooltip", &Content::m_Tooltip)
            .Done();
    }
};

struct Style : Managed::ObjectHeader
{
    void* m_Ptr;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<Style>("IMGUITests.dll", "IMGUITests", "Style").Field("m_Ptr", &Style::m_Ptr).Done();
    }
};

struct Plain : Managed::ObjectHeader
{
    static void RegisterManagedClass() { Managed::ClassBuilder<Plain>("IMGUITests.dll", "IMGUITests", "Plain").Done(); }
};

// The runtime's collector and class library; the first call comes from the main thread.
inline void EnsureRuntime()
{
    Managed::RuntimeEnsureReady();
}

inline ScriptingObjectPtr NewContent(const char* text)
{
    EnsureRuntime();
    auto* content = static_cast<Content*>(Managed::ObjectNew(Managed::ClassOf<Content>()));
    content->m_Text = text != nullptr ? Managed::StringNew(text) : nullptr;
    return content;
}

// A script style over a native one the caller keeps alive.
inline ScriptingObjectPtr NewStyle(::GUIStyle* native)
{
    EnsureRuntime();
    auto* style = static_cast<Style*>(Managed::ObjectNew(Managed::ClassOf<Style>()));
    style->m_Ptr = native;
    return style;
}

inline ScriptingObjectPtr NewPlain()
{
    EnsureRuntime();
    return Managed::ObjectNew(Managed::ClassOf<Plain>());
}
} // namespace GUIScriptTestObjects

#pragma once
// What every UI library test world starts with: the library's classes, its image listed beside
// the engine's and the recording one as the player lists it (the script manager loaded again when
// it was missing), and the core internal calls its classes reach.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <algorithm>
#include <string>
#include <vector>

// The script manager, with the UI library's image listed.
inline MonoManager& LoadUiLibraryScripts()
{
    RegisterUiLibraryClasses();
    MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
    ScriptComponentTest::ListImages(manager, {kUiAssemblyFileName});
    RegisterObjectInternalCalls();
    RegisterGameObjectInternalCalls();
    RegisterBehaviourInternalCalls();
    RegisterTransformInternalCalls();
    RegisterDebugInternalCalls();
    RegisterValueTypeInternalCalls();
    return manager;
}

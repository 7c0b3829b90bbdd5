#pragma once
// The natives of OrvexEngine.TextGenerator (its native generator in m_Ptr, the first field after
// the object header) and the four font internal calls.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

// Adds the 18 names of the text generator and font calls to the internal-call table.
void RegisterTextGeneratorInternalCalls();

// Tests: the element classes of the result arrays in place of the scripting manager's common
// classes (null: the common classes again).
void SetTextGeneratorResultClassesForTests(ScriptingClassPtr vertex, ScriptingClassPtr character,
                                           ScriptingClassPtr line);

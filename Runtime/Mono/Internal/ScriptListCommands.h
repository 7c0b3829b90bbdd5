#pragma once
// The element commands of lists of the engine's own types: the ten built-in value types, object
// references and the native-backed classes (AnimationCurve, Gradient, RectOffset, GUIStyle). The element chooser of each backend asks here once it knows the element type is an
// engine type.

#include "Runtime/Mono/Internal/ScriptTransferCommands.h"

// The element command for an engine-type element on backend B (one of the six transfer backends);
// no function for any other element type.
template <class B> ChosenCommand ChooseEngineListElement(const ScriptFieldInfo& info, FieldDescription& description);

#pragma once
// The field commands of the engine's own types: the ten built-in values, the four native-backed
// classes and references to engine objects. Every command works on any ScriptTarget, so a list
// runs one as its element command with a raw target at the element and the header size as offset.

#include "Runtime/Mono/Internal/ScriptTransferCommands.h"

#include <cstdint>

enum class EngineFieldType : uint8_t
{
    kNone,
    kVector3,
    kVector2,
    kVector4,
    kRect,
    kQuaternion,
    kMatrix4x4,
    kBounds,
    kColor,
    kColor32,
    kLayerMask,
    kAnimationCurve,
    kGradient,
    kRectOffset,
    kGUIStyle,
    kObjectReference,
};

// Which engine type a class is, by the chooser's identity tests in their order; kNone for enums
// and everything else.
EngineFieldType ClassifyEngineFieldType(ScriptingClassPtr klass, int typeCode, const CommonScriptingClasses* common);
// The command of the field's engine type on a backend kind (1, 2, 3, 5, 6, 7); `canHoldReferences`
// is set for GUIStyle and references. No function for kNone, or for a native-backed class whose
// objects have no room for their record's address.
ChosenCommand ChooseEngineFieldCommand(uint8_t backendKind, const ScriptFieldInfo& info, FieldDescription& d);

// The command of an engine type on a backend kind, without the chooser's layout checks (null for
// kNone or another kind): what ChooseEngineFieldCommand answers for a class of that type.
CommandFunction EngineFieldCommandFor(uint8_t backendKind, EngineFieldType type);

namespace ScriptSerializerInternal
{
// Invokes "InternalOnAfterDeserialize" (an instance method of the style's class or a base) when it
// exists; an exception it throws is logged.
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style);
} // namespace ScriptSerializerInternal

#pragma once
// The records a script class is turned into: flat lists of field transfer commands, one list per
// transfer backend, and what a command sees while it runs. Only the script serializer's files use
// these; everyone else goes through ScriptSerializer.h.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

struct CommonScriptingClasses;
struct FieldTransferCommand;
struct CommandContext;

using CommandFunction = void (*)(const FieldTransferCommand& command, CommandContext& context);

struct FieldDescription
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;      // owned by the runtime
    const char* typeName = nullptr;  // the field type's class name, owned by the runtime
    ScriptingClassPtr fieldClass = nullptr;
    int32_t typeCode = 0;
    int32_t offset = 0;              // from the start of a boxed object, header included
    uint32_t metaFlags = 0;
    ScriptingClassPtr commandClass = nullptr; // the field class, or a list's element class
    int32_t commandTypeCode = 0;              // the field's, or a list's element's
    const char* elementTypeName = nullptr;    // lists of nested classes only
    CommandFunction elementCommand = nullptr; // list commands only
    int32_t subCommandCount = 0;              // nested classes and nested lists: the commands that follow
};

struct FieldTransferCommand
{
    CommandFunction function = nullptr;
    FieldDescription description;
    ScriptingMethodEntry method; // callback commands only
    uint8_t before = 0;          // 1 in the OnBeforeSerialize command
    uint8_t after = 0;           // 1 in the OnAfterDeserialize command
};

using CommandList = dynamic_array<FieldTransferCommand>;

// What a command reads from or writes to. Raw value-type data (isObject 0) has no header in front.
struct ScriptTarget
{
    uint8_t isObject = 1;
    void* data = nullptr;
    ScriptingClassPtr klass = nullptr;
};

struct CommandCursor
{
    const FieldTransferCommand* first = nullptr;
    const FieldTransferCommand* next = nullptr;
    const FieldTransferCommand* end = nullptr;
    int32_t remaining = 0;
    int32_t total = 0;
};

// A list while one list command runs: its array and length (-1: no list at all).
struct ScriptListSlot
{
    ScriptingArrayPtr array = nullptr;
    int32_t length = -1;
};

struct CommandContext
{
    ScriptTarget target;
    CommandCursor* cursor = nullptr;
    void* transfer = nullptr; // the backend this list was built for
    ScriptListSlot* slot = nullptr;
};

struct ScriptFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr fieldType = nullptr;
    int32_t typeCode = 0;
    uint32_t fieldAttributes = 0;
    const char* name = nullptr;
    TransferListKey key;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CommonScriptingClasses* common = nullptr;
};

struct WalkContext
{
    ScriptingClassPtr klass = nullptr;
    const CommonScriptingClasses* common = nullptr;
    int32_t depth = 0;
    TransferListKey key;
};

// A list being built remembers whether it already reported the depth limit.
struct CommandListBuild
{
    CommandList commands{kMemScriptManager};
    uint8_t depthLimitReported = 0;
};

// What the chooser answers for a field or list element type.
struct ChosenCommand
{
    CommandFunction function = nullptr;
    bool canHoldReferences = false;
    // The type belongs to the engine's own classes (built-in values, native-backed classes, object
    // references): it is never walked as a nested script class, even while it has no command.
    bool engineType = false;
};

using FieldCommandChooser = ChosenCommand (*)(const ScriptFieldInfo& info, FieldDescription& description);

// The command functions of one backend.
struct BackendCommands
{
    FieldCommandChooser chooseField = nullptr;
    FieldCommandChooser chooseElement = nullptr;
    CommandFunction nested = nullptr;        // a field of a nested serializable class
    CommandFunction list = nullptr;          // a T[] or List<T> field; runs the element command
    CommandFunction nestedElement = nullptr; // the element command of a list of a nested class
    CommandFunction callback = nullptr;      // OnBeforeSerialize / OnAfterDeserialize
};

// The table of a backend kind (1, 2, 3, 5, 6, 7); null for any other.
const BackendCommands* GetBackendCommands(uint8_t kind);

namespace ScriptSerializerInternal
{
// Runs the commands until the cursor's next reaches its end.
void ExecuteCommands(CommandCursor& cursor, void* transfer, const ScriptTarget& target, ScriptListSlot* slot);
// Gives the slot a new array of the element class unless it already holds one of that length.
void SizeListSlot(ScriptListSlot& slot, ScriptingClassPtr elementClass, int32_t count);
// Where a field of the target lives (null when the target has no data).
inline void* FieldAddress(const ScriptTarget& target, int32_t offset)
{
    if (target.data == nullptr)
        return nullptr;
    const ptrdiff_t header = target.isObject ? 0 : ptrdiff_t(Managed::kObjectHeaderSize);
    return static_cast<char*>(target.data) + offset - header;
}
// The object in a class field of the target; a null field gets a new constructed object of the
// class, stored into the field when `store` is set.
ScriptTarget GetOrCreateNestedObject(const FieldDescription& field, const ScriptTarget& parent, bool store);
// The target of a nested class field.
ScriptTarget MakeNestedTarget(const FieldDescription& field, const ScriptTarget& parent);
void ManagedStringToUtf8(ScriptingStringPtr string, std::string& out);
} // namespace ScriptSerializerInternal

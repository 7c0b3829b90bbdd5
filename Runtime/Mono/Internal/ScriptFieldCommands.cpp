// The field commands of each backend (numbers, strings, enums, lists of those, nested classes,
// lists of nested classes and the serialization callbacks) and the choosers that pick them.
// Built-in value types, native-backed classes and object references are claimed by the chooser
// as engine types; their commands are in ScriptValueCommands.cpp.

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/Internal/ScriptListCommands.h"
#include "Runtime/Mono/Internal/ScriptBackendTraits.h"
#include "Runtime/Mono/Internal/ScriptTransferCommands.h"
#include "Runtime/Mono/Internal/ScriptValueCommands.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using namespace ScriptSerializerInternal;

namespace
{
// The type names handed to the transfers. They are not unique: bool and byte share "UInt8", char
// and ushort share "UInt16", so code that must tell these apart has to use the type code. Codes
// that are not numbers give null; strings get their name elsewhere.
const char* PrimitiveTypeName(int code)
{
    switch (code)
    {
    case Managed::kTypeBoolean: return "UInt8";
    case Managed::kTypeChar: return "UInt16";
    case Managed::kTypeSByte: return "SInt8";
    case Managed::kTypeByte: return "UInt8";
    case Managed::kTypeInt16: return "SInt16";
    case Managed::kTypeUInt16: return "UInt16";
    case Managed::kTypeInt32: return "int";
    case Managed::kTypeUInt32: return "unsigned int";
    case Managed::kTypeInt64: return "SInt64";
    case Managed::kTypeUInt64: return "UInt64";
    case Managed::kTypeSingle: return "float";
    case Managed::kTypeDouble: return "double";
    default: return nullptr;
    }
}

// --- Primitives --------------------------------------------------------------------------------

template <class B, class T, int kCode> void PrimitiveCommand(const FieldTransferCommand& command, CommandContext& context)
{
    // A remap pass looks for object references and a number holds none, so there is nothing to
    // visit.
    if constexpr (kIsRemap<B>)
        return;
    else
    {
        B& transfer = TransferOf<B>(context);
        const FieldDescription& d = command.description;
        T local{};
        T* value = static_cast<T*>(FieldAddress(context.target, d.offset));
        // With no instance the zeroed local stands in, so the backend still meets a value of the
        // right type: a type tree can describe it, and a reader moves past the stored bytes and
        // drops them.
        if (value == nullptr)
            value = &local;
        transfer.TransferWithTypeString(*value, d.name, PrimitiveTypeName(kCode), TransferMetaFlags(d.metaFlags));
        // Pads after each single small value. Readers and writers run this same line, which keeps
        // their positions in step; dropping it for one backend would shift every field that
        // follows.
        if constexpr (sizeof(T) < 4)
            transfer.Align();
    }
}

// --- Strings -----------------------------------------------------------------------------------

// Whether the managed string's UTF-8 form is exactly these bytes. Decoding what the encoder wrote
// gives the string back (lone surrogates included), so equal bytes mean an equal string.
bool ManagedStringHasUtf8(const Managed::StringObject* string, const char* bytes, int32_t length)
{
    const char16_t* chars = string->Chars();
    const int32_t units = string->m_Length;
    int32_t at = 0;
    for (int32_t i = 0; i < units; ++i)
    {
        char encoded[4];
        // A surrogate pair has to be encoded as one character. D83D DE00 gives codeUnits 2 and the
        // four bytes F0 9F 98 80; encoding the halves one by one would give other bytes and report
        // an equal string as different. A lone surrogate goes through as a single unit.
        const int codeUnits = (chars[i] >= 0xD800 && chars[i] < 0xDC00 && i + 1 < units && chars[i + 1] >= 0xDC00 &&
                               chars[i + 1] < 0xE000)
                                  ? 2
                                  : 1;
        const size_t n = Managed::UTF16ToUTF8(chars + i, codeUnits, encoded);
        i += codeUnits - 1;
        // `at` grows only after n bytes were found to fit, so length - at is never negative and
        // the cast to size_t cannot wrap.
        if (size_t(length - at) < n || std::memcmp(bytes + at, encoded, n) != 0)
            return false;
        at += int32_t(n);
    }
    // Bytes left over mean that the stored text is longer: "ab" against a stored "abc" matches
    // twice and then ends with at 2 and length 3.
    return at == length;
}

// Stores the stored text into a string slot; a string that already holds it is kept, so a warm
// read of unchanged data makes no string.
void StoreStreamedString(ScriptingStringPtr* slot, const char* bytes, int32_t length)
{
    // No slot means no instance. The caller has already taken the bytes from the stream, so only
    // the store is skipped.
    if (slot == nullptr)
        return;
    // A null reference never counts as equal, so reading an empty text into a null field goes on
    // to store a string there.
    if (*slot != nullptr && ManagedStringHasUtf8(*slot, bytes, length))
        return;
    *slot = ScriptingStringNewLength(bytes, length);
}

// The stream readers' text buffer, reused by every string read of the thread. Very long texts do
// not pin their memory.
constexpr size_t kKeptStringBuffer = 64 * 1024;
std::string& StreamedStringBuffer()
{
    // One buffer per thread is enough because each read hands its bytes to StoreStreamedString
    // before the next read begins. A reference or pointer into it must not be kept across reads.
    static thread_local std::string s_Buffer;
    return s_Buffer;
}

// Reads one stored string (length, bytes, padding) of a stream reader into a string slot. False
// when the reader has an active resource image: the text's own transfer knows that form.
template <class B> bool ReadStreamedString(B& transfer, ScriptingStringPtr* slot)
{
    CachedReader& reader = transfer.GetCachedReader();
    // Refuses before taking a single byte, so the caller can start the general transfer from the
    // same stream position.
    if (reader.GetActiveResourceImage() != nullptr)
        return false;
    // Asks for at least one byte per element, so the count is bounded by the bytes left before the
    // buffer is resized to it.
    const SInt32 length = transfer.ReadArrayCount(1);
    std::string& buffer = StreamedStringBuffer();
    buffer.resize(size_t(length));
    if (length > 0)
        reader.Read(buffer.data(), size_t(length));
    transfer.Align();
    StoreStreamedString(slot, buffer.data(), length);
    // Swapping with an empty string gives the memory back, which a shorter resize would not do.
    // After a text of 1 MB the buffer is dropped; after one of 100 bytes it is kept for the next
    // read. The text has been stored by now, so nothing needs the bytes any more.
    if (buffer.capacity() > kKeptStringBuffer)
        std::string().swap(buffer);
    return true;
}

// Strings take one of three routes. Safe read opens the field by name and may go through a
// converter, a stream read first tries ReadStreamedString directly on the managed slot, and
// everything else passes through the native `text`.
template <class B> void StringCommand(const FieldTransferCommand& command, CommandContext& context)
{
    if constexpr (kIsRemap<B>)
        return;
    else
    {
        B& transfer = TransferOf<B>(context);
        const FieldDescription& d = command.description;
        ScriptingStringPtr* field = static_cast<ScriptingStringPtr*>(FieldAddress(context.target, d.offset));
        std::string text;
        if constexpr (kIsSafeRead<B>)
        {
            TypeConverterFunction converter = nullptr;
            const int result = transfer.BeginField(d.name, "string", &converter, false);
            // A field absent from the data leaves the managed string as it was. EndField is
            // skipped as well, since no field was opened.
            if (result == SafeReadTransfer::kFieldAbsent)
                return;
            if (result > 0)
                SerializeTraits<std::string>::Transfer(text, transfer);
            else if (converter != nullptr)
                converter(&text, transfer);
            transfer.EndField();
            // Stored with another type and no converter: the text stays empty, and so does the field.
            if (field != nullptr)
                *field = ScriptingStringNewLength(text.data(), int(text.size()));
        }
        else
        {
            if constexpr (kIsStreamRead<B>)
            {
                if (ReadStreamedString(transfer, field))
                    return;
            }
            if constexpr (kIsStreamWrite<B>)
            {
                if (field != nullptr)
                    ManagedStringToUtf8(*field, text);
            }
            // Serves the writer and the type tree, and also the stream reader whose direct read
            // was refused. For the type tree `text` is still empty, as only the field's shape is
            // described.
            transfer.Transfer(text, d.name, TransferMetaFlags(d.metaFlags));
            transfer.Align();
            if constexpr (kIsStreamRead<B>)
            {
                if (field != nullptr)
                    *field = ScriptingStringNewLength(text.data(), int(text.size()));
            }
        }
    }
}

// --- Lists -------------------------------------------------------------------------------------

// Opens the T[] or List<T> field of the target for one list command.
struct ScriptListAccessor
{
    ScriptListAccessor(const ScriptTarget& target, const FieldDescription& d) : m_Target(target), m_Field(d)
    {
        m_Address = FieldAddress(target, d.offset);
        m_IsList = ScriptingClassIsGenericList(d.fieldClass);
        // With no instance m_List stays null. Read and Write both return on the null address
        // before they would use it.
        if (m_IsList && m_Address != nullptr)
        {
            m_List = *static_cast<Managed::ListObject**>(m_Address);
            if (m_List == nullptr)
                m_List = Managed::ListNew(d.fieldClass, 0); // reachable only once written back
        }
    }
    void Read(ScriptListSlot& slot) const
    {
        // A missing array leaves the slot in its default state, which ListCommand tells from an
        // empty list by a length of -1.
        slot = ScriptListSlot{};
        if (m_Address == nullptr)
            return;
        if (m_IsList)
        {
            // The backing array of a list may have spare places, so the length comes from m_Size
            // and not from the array: 8 places with 3 entries count as 3 elements.
            slot.array = m_List->m_Items;
            if (slot.array != nullptr)
                slot.length = m_List->m_Size;
        }
        else
        {
            slot.array = *static_cast<ScriptingArrayPtr*>(m_Address);
            if (slot.array != nullptr)
                slot.length = slot.array->m_Length;
        }
    }
    void Write(const ScriptListSlot& slot) const
    {
        if (m_Address == nullptr)
            return;
        if (m_IsList)
        {
            // Changes the existing list object in place, so whoever else holds that list sees the
            // new contents. Storing the reference afterwards matters for a list the constructor
            // had to create.
            m_List->m_Items = slot.array;
            m_List->m_Size = slot.length;
            *static_cast<Managed::ListObject**>(m_Address) = m_List;
        }
        else
            *static_cast<ScriptingArrayPtr*>(m_Address) = slot.array;
    }

    ScriptTarget m_Target;
    const FieldDescription& m_Field;
    void* m_Address = nullptr;
    bool m_IsList = false;
    Managed::ListObject* m_List = nullptr;
};

// Loads the field into a slot, lets the element command work on that slot, and stores the slot
// back if this backend may have changed it. Element commands see only the slot, so they need not
// know whether the field is a T[] or a List<T>.
template <class B> void ListCommand(const FieldTransferCommand& command, CommandContext& context)
{
    const FieldDescription& d = command.description;
    ScriptListAccessor accessor(context.target, d);
    ScriptListSlot slot;
    accessor.Read(slot);
    if constexpr (kIsStreamWrite<B> || kIsRemap<B>)
    {
        // A null list is streamed like an empty one, with a count of 0. For a stream write this
        // stays in the local slot: nothing is written back, so the script's field remains null.
        if (slot.length == -1)
            slot = ScriptListSlot{ScriptingArrayNew(d.commandClass, 0), 0};
    }
    // The copy differs only in its slot. The cursor is reached through a pointer that both share,
    // so an element command that takes sub-commands also moves the outer cursor past them.
    CommandContext inner = context;
    inner.slot = &slot;
    d.elementCommand(command, inner);
    bool writeBack = kIsStreamRead<B> || kIsSafeRead<B>;
    // A remap pass changes the list only while it puts references back; while it merely visits
    // them the field is left alone.
    if constexpr (kIsRemap<B>)
        writeBack = TransferOf<B>(context).IsReadingPPtr();
    // Still -1 means the field was null and the element command filled nothing, as when a safe
    // read does not find the field. Skipping the store keeps the field null.
    if (writeBack && slot.length != -1)
        accessor.Write(slot);
}

// Makes the slot's array hold `count` elements: the same array when the length is unchanged.
template <class T> void NativeVectorToArray(std::vector<T>& values, ScriptListSlot& slot, ScriptingClassPtr elementClass,
                                            bool booleans)
{
    // A stored byte other than 0 and 1 must not become an invalid managed bool.
    if constexpr (std::is_same_v<T, UInt8>)
    {
        // Byte lists arrive with the same T, so the flag has to decide: a stored 7 stays 7 in a
        // byte list and becomes 1 in a bool list.
        if (booleans)
            for (UInt8& v : values)
                v = v != 0 ? 1 : 0;
    }
    // Has to come before the copy, because it may put a different array into the slot when the
    // length changes.
    SizeListSlot(slot, elementClass, int32_t(values.size()));
    if (!values.empty())
        std::memcpy(slot.array->Data(), values.data(), values.size() * sizeof(T));
}

// Strings are references, so each element gets a string object of its own and no block copy is
// possible. The unnamed last parameter lets ValueListElement call both overloads in the same way.
void NativeVectorToArray(std::vector<std::string>& values, ScriptListSlot& slot, ScriptingClassPtr elementClass, bool)
{
    SizeListSlot(slot, elementClass, int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        *slot.array->ReferenceAt(int(i)) = ScriptingStringNewLength(values[i].data(), int(values[i].size()));
}

template <class T> void ArrayToNativeVector(const ScriptListSlot& slot, std::vector<T>& values)
{
    // A length of -1 counts as empty here, so a slot without an array is never dereferenced.
    values.resize(slot.length > 0 ? size_t(slot.length) : 0);
    // The block copy relies on T having exactly the size of the managed element, which is why bool
    // travels as UInt8 and char as UInt16.
    if (!values.empty())
        std::memcpy(values.data(), slot.array->Data(), values.size() * sizeof(T));
}

void ArrayToNativeVector(const ScriptListSlot& slot, std::vector<std::string>& values)
{
    values.resize(slot.length > 0 ? size_t(slot.length) : 0);
    for (size_t i = 0; i < values.size(); ++i)
        ManagedStringToUtf8(reinterpret_cast<ScriptingStringPtr>(*slot.array->ReferenceAt(int(i))), values[i]);
}

// Elements of numbers (T the stored form; bool as UInt8, char as UInt16) or strings (std::string).
template <class B, class T, int kCode> void ValueListElement(const FieldTransferCommand& command, CommandContext& context)
{
    if constexpr (kIsRemap<B>)
        return;
    else
    {
        B& transfer = TransferOf<B>(context);
        const FieldDescription& d = command.description;
        ScriptListSlot& slot = *context.slot;
        constexpr bool kString = std::is_same_v<T, std::string>;
        constexpr bool kSmall = !kString && sizeof(T) < 4;
        const char* elementTypeName = kString ? "string" : PrimitiveTypeName(kCode);
        std::vector<T> values;
        if constexpr (kIsTypeTree<B>)
        {
            SInt32 count = 0;
            // One default element describes the whole list, so neither the slot nor its length is
            // looked at for a type tree.
            T element{};
            transfer.BeginField(d.name, "vector", nullptr, TransferMetaFlags(d.metaFlags));
            transfer.BeginArray("Array", "Array", &count, kNoTransferFlags);
            transfer.TransferWithTypeString(element, "data", elementTypeName);
            transfer.EndArray();
            // "UInt8" lists (bytes, bools, byte-based enums) align their array as well.
            if constexpr (kCode == Managed::kTypeBoolean || kCode == Managed::kTypeByte)
                transfer.Align();
            transfer.EndField();
            // Coming after EndField, this concerns the list field as a whole. It answers to the
            // single Align that the stream branches run after the last element.
            if constexpr (kSmall)
                transfer.Align();
        }
        else if constexpr (kIsStreamWrite<B>)
        {
            ArrayToNativeVector(slot, values);
            transfer.TransferSTLStyleArray(values);
            if constexpr (kSmall)
                transfer.Align();
        }
        else if constexpr (kIsStreamRead<B>)
        {
            // Straight into the managed array, which is kept when the count is unchanged: a warm
            // read allocates nothing.
            if constexpr (kString)
            {
                if (transfer.GetCachedReader().GetActiveResourceImage() == nullptr)
                {
                    // Bounds the count by the least space one stored string can take, so a damaged
                    // count is caught before the array is sized by it.
                    const SInt32 count = transfer.ReadArrayCount(SerializeTraits<std::string>::kMinStreamSize);
                    SizeListSlot(slot, d.commandClass, count);
                    // The result can be ignored because the resource image was ruled out above.
                    // Strings already in a kept array are compared first, so equal texts keep
                    // their objects.
                    for (SInt32 i = 0; i < count; ++i)
                        ReadStreamedString(transfer, reinterpret_cast<ScriptingStringPtr*>(slot.array->ReferenceAt(i)));
                    return;
                }
                // With an active resource image ReadStreamedString would refuse each element, so
                // the whole list goes through native strings instead.
                transfer.TransferSTLStyleArray(values);
                NativeVectorToArray(values, slot, d.commandClass, false);
            }
            else
            {
                const SInt32 count = transfer.ReadArrayCount(sizeof(T));
                SizeListSlot(slot, d.commandClass, count);
                // An empty list reads no element bytes but still reaches the Align below, as the
                // writer does for its empty vector.
                if (count > 0)
                {
                    T* data = reinterpret_cast<T*>(slot.array->Data());
                    // The bytes land in the managed array as stored and are then swapped in place.
                    // On a little-endian machine the stored bytes 00 00 00 05 first read as
                    // 83886080 and become 5 after the swap.
                    transfer.ReadDirect(data, size_t(count) * sizeof(T));
                    if constexpr (kIsSwapped<B> && sizeof(T) > 1)
                        for (SInt32 i = 0; i < count; ++i)
                            SwapEndianBytes(data[i]);
                    // A stored byte other than 0 and 1 must not become an invalid managed bool.
                    if constexpr (kCode == Managed::kTypeBoolean)
                        for (SInt32 i = 0; i < count; ++i)
                            data[i] = data[i] != 0 ? 1 : 0;
                }
                // Small elements are packed and padded once after the last one, unlike single
                // fields, where PrimitiveCommand pads after each value.
                if constexpr (kSmall)
                    transfer.Align();
            }
        }
        else if constexpr (kIsSafeRead<B>)
        {
            TypeConverterFunction converter = nullptr;
            if (transfer.BeginField(d.name, "vector", &converter, true) == SafeReadTransfer::kFieldAbsent)
                return;
            transfer.TransferSTLStyleArray(values);
            transfer.EndField();
            // If the backend reports that the data was not read, the slot keeps its old contents;
            // copying the empty vector would wipe the script's list.
            if (transfer.DidReadLastField())
                NativeVectorToArray(values, slot, d.commandClass, kCode == Managed::kTypeBoolean);
        }
    }
}

// --- Nested classes ------------------------------------------------------------------------------

// Takes the N commands that follow the running one as a sub-cursor and moves the running cursor past.
CommandCursor TakeSubCommands(const FieldTransferCommand& command, CommandContext& context)
{
    CommandCursor sub;
    // `first` stays where it is while `next` moves, so that a list can run the same sub-commands
    // again for each element.
    sub.first = context.cursor->next;
    sub.next = sub.first;
    sub.end = sub.first + command.description.subCommandCount;
    sub.total = command.description.subCommandCount;
    sub.remaining = sub.total;
    // Skips the nested commands for the caller, whether or not they get run; otherwise they would
    // be applied to the outer object. With next at command 4 and a count of 3, the sub-cursor
    // covers 4 to 6 and the caller goes on at 7.
    context.cursor->next = sub.end;
    context.cursor->remaining = int32_t(context.cursor->end - context.cursor->next);
    return sub;
}

// Stream backends store a nested class as its bare fields in a row, so they just run the
// sub-commands. Type tree and safe read wrap them in a named field, and remap only adds the
// field's meta flags around them.
template <class B> void NestedCommand(const FieldTransferCommand& command, CommandContext& context)
{
    B& transfer = TransferOf<B>(context);
    const FieldDescription& d = command.description;
    const ScriptTarget nested = MakeNestedTarget(d, context.target);
    // Has to precede the early return for an absent field, or the caller would go on with this
    // class's own commands.
    CommandCursor sub = TakeSubCommands(command, context);
    if constexpr (kIsTypeTree<B>)
    {
        transfer.BeginField(d.name, d.typeName, nested.data, TransferMetaFlags(d.metaFlags));
        ExecuteCommands(sub, &transfer, nested, nullptr);
        transfer.EndField();
    }
    else if constexpr (kIsSafeRead<B>)
    {
        TypeConverterFunction converter = nullptr;
        if (transfer.BeginField(d.name, d.typeName, &converter, true) == SafeReadTransfer::kFieldAbsent)
            return;
        ExecuteCommands(sub, &transfer, nested, nullptr);
        transfer.EndField();
    }
    else if constexpr (kIsRemap<B>)
    {
        // The flags stay pushed while the nested fields run, so references inside are visited
        // under them. Push and pop use the same test and must stay paired.
        if (d.metaFlags != 0)
            transfer.PushMetaFlag(d.metaFlags);
        ExecuteCommands(sub, &transfer, nested, nullptr);
        if (d.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else
        ExecuteCommands(sub, &transfer, nested, nullptr);
}

// The target of element i; a null class element becomes a new constructed object in the array.
ScriptTarget ElementTarget(ScriptListSlot& slot, ScriptingClassPtr elementClass, int32_t index)
{
    // Value-type elements lie in the array itself, so the target is an address within it: at size
    // 12, element 3 starts 36 bytes into the data. The leading 0 says that this is no object,
    // which also stops CallbackCommand from calling a method on it.
    if (ScriptingClassIsValueType(elementClass))
    {
        const int size = ScriptingClassValueSize(elementClass);
        return ScriptTarget{0, slot.array->ElementAddress(index, size), elementClass};
    }
    ScriptingObjectPtr* element = slot.array->ReferenceAt(index);
    // Writers and remap come through here too, so a null entry in the script's own array is
    // replaced by a new object when the list is written, not only when it is read.
    if (*element == nullptr)
        *element = Managed::ObjectNewConstructed(elementClass);
    return ScriptTarget{1, *element, elementClass};
}

template <class B> void NestedListElement(const FieldTransferCommand& command, CommandContext& context)
{
    B& transfer = TransferOf<B>(context);
    const FieldDescription& d = command.description;
    ScriptListSlot& slot = *context.slot;
    // Taken once for the whole list and ahead of every return, so the outer cursor is past the
    // element's commands even for an empty or absent list.
    CommandCursor sub = TakeSubCommands(command, context);
    auto runElements = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
        {
            // Rewinds to the first sub-command, because running the previous element may have left
            // the cursor at the end.
            sub.next = sub.first;
            ExecuteCommands(sub, &transfer, ElementTarget(slot, d.commandClass, i), nullptr);
        }
    };
    if constexpr (kIsTypeTree<B>)
    {
        SInt32 count = 0;
        transfer.BeginField(d.name, d.elementTypeName, nullptr, TransferMetaFlags(d.metaFlags));
        transfer.BeginArray("Array", "Array", &count, kNoTransferFlags);
        transfer.BeginField("data", "Generic Mono", nullptr, kNoTransferFlags);
        // The target has a class but no data, so the commands describe the fields without an
        // instance; this is the case in which PrimitiveCommand falls back to its local value.
        ExecuteCommands(sub, &transfer, ScriptTarget{1, nullptr, d.commandClass}, nullptr);
        transfer.EndField();
        transfer.EndArray();
        transfer.EndField();
    }
    else if constexpr (kIsStreamRead<B>)
    {
        // The stored count comes from outside: bounded by the bytes left, one byte per element at
        // least, since a class without serialized fields streams nothing per element.
        const SInt32 count = transfer.ReadArrayCount(1);
        // Sizing comes before any element runs, since ElementTarget takes its addresses from the
        // slot's current array.
        SizeListSlot(slot, d.commandClass, count);
        runElements(count);
    }
    else if constexpr (kIsStreamWrite<B>)
    {
        // The count is written ahead of the elements, where the stream reader expects it, and a
        // length below 0 is written as 0.
        SInt32 count = slot.length > 0 ? slot.length : 0;
        transfer.TransferBasicData(count);
        runElements(count);
    }
    else if constexpr (kIsRemap<B>)
        runElements(slot.length > 0 ? slot.length : 0);
    else if constexpr (kIsSafeRead<B>)
    {
        TypeConverterFunction converter = nullptr;
        if (transfer.BeginField(d.name, d.elementTypeName, &converter, true) == SafeReadTransfer::kFieldAbsent)
            return;
        SInt32 count = 0;
        if (transfer.BeginArray("Array", "Array", count))
        {
            // A negative stored count gives an empty list. The loop then follows slot.length, so
            // the raw count is not used again.
            SizeListSlot(slot, d.commandClass, count < 0 ? 0 : count);
            for (int32_t i = 0; i < slot.length; ++i)
            {
                // An element that is absent keeps its place in the array, with whatever the sizing
                // left there, so the elements after it do not move down.
                if (transfer.BeginField("data", d.elementTypeName, &converter, true) == SafeReadTransfer::kFieldAbsent)
                    continue;
                sub.next = sub.first;
                ExecuteCommands(sub, &transfer, ElementTarget(slot, d.commandClass, i), nullptr);
                transfer.EndField();
            }
            transfer.EndArray();
        }
        transfer.EndField();
    }
}

// --- Callbacks ---------------------------------------------------------------------------------

template <class B> void CallbackCommand(const FieldTransferCommand& command, CommandContext& context)
{
    // The direction decides which mark counts. Writers run methods marked `before`, readers those
    // marked `after`, and remap runs the first kind always but the second only while it puts
    // references back. For the type tree `run` stays false.
    bool run = false;
    if constexpr (kIsStreamWrite<B>)
        run = command.before != 0;
    else if constexpr (kIsStreamRead<B> || kIsSafeRead<B>)
        run = command.after != 0;
    else if constexpr (kIsRemap<B>)
        run = command.before != 0 || (command.after != 0 && TransferOf<B>(context).IsReadingPPtr());
    // Value-type data inside another object has no object to call the method on.
    if (!run || context.target.data == nullptr || context.target.isObject == 0)
        return;
    // A read whose object may be read once more decides at its end whether these run now.
    if constexpr (kIsStreamRead<B> || kIsSafeRead<B>)
        if (command.after != 0 &&
            DeferredAfterDeserializeCallbacks::Collect(command.method.method,
                                                       static_cast<ScriptingObjectPtr>(context.target.data)))
            return;
    // Reached by callbacks that run before writing, by remap, and by a read whose callback was not
    // collected for later; the method is called on the target object at once.
    ScriptingInvocationNoArgs invocation(command.method.method, static_cast<ScriptingObjectPtr>(context.target.data));
    invocation.InvokeSimple();
}

// --- Choosers ----------------------------------------------------------------------------------

bool IsEngineType(ScriptingClassPtr klass, int typeCode, const CommonScriptingClasses* common)
{
    // Without the common classes nothing is claimed as an engine type, and the chooser goes on to
    // its enum test.
    if (common == nullptr || klass == nullptr)
        return false;
    const ScriptingClassPtr engineClasses[] = {
        common->vector3, common->vector2, common->vector4, common->rect, common->quaternion, common->matrix4x4,
        common->bounds, common->color, common->color32, common->layerMask, common->animationCurve,
        common->rectOffset, common->guiStyle,
    };
    for (ScriptingClassPtr c : engineClasses)
    {
        if (c != nullptr && c == klass)
            return true;
    }
    // Gradient is not among the common classes listed above, so it is found by name. The image
    // test keeps out a script's own class that happens to be called Gradient.
    if (std::strcmp(ScriptingClassGetName(klass), "Gradient") == 0 && ScriptingClassGetImage(klass) == common->engineImage)
        return true;
    // Everything derived from common->object is claimed too, which keeps such references from
    // being walked as nested data.
    return typeCode == Managed::kTypeClass && common->object != nullptr && ScriptingClassIsSubclassOf(klass, common->object);
}

template <class B, bool kElement> CommandFunction ValueCommandFor(int code)
{
    switch (code)
    {
// Both sides of the conditional are compiled whatever kElement is, so each case instantiates the
// list command and the single-value command for its type.
#define ORVEX_VALUE_CASE(CODE, TYPE)                                                                                   \
    case CODE: return kElement ? &ValueListElement<B, TYPE, CODE> : &PrimitiveCommand<B, TYPE, CODE>;
    // A single bool goes through the backends' bool reads, which turn any stored byte into a valid bool.
    case Managed::kTypeBoolean:
        // List elements use UInt8 instead, as ValueListElement copies raw bytes and turns them
        // into 0 or 1 by itself.
        return kElement ? &ValueListElement<B, UInt8, Managed::kTypeBoolean> : &PrimitiveCommand<B, bool, Managed::kTypeBoolean>;
        ORVEX_VALUE_CASE(Managed::kTypeChar, UInt16)
        ORVEX_VALUE_CASE(Managed::kTypeSByte, SInt8)
        ORVEX_VALUE_CASE(Managed::kTypeByte, UInt8)
        ORVEX_VALUE_CASE(Managed::kTypeInt16, SInt16)
        ORVEX_VALUE_CASE(Managed::kTypeUInt16, UInt16)
        ORVEX_VALUE_CASE(Managed::kTypeInt32, SInt32)
        ORVEX_VALUE_CASE(Managed::kTypeUInt32, UInt32)
        ORVEX_VALUE_CASE(Managed::kTypeInt64, SInt64)
        ORVEX_VALUE_CASE(Managed::kTypeUInt64, UInt64)
        ORVEX_VALUE_CASE(Managed::kTypeSingle, float)
        ORVEX_VALUE_CASE(Managed::kTypeDouble, double)
#undef ORVEX_VALUE_CASE
    case Managed::kTypeString: return kElement ? &ValueListElement<B, std::string, Managed::kTypeString> : &StringCommand<B>;
    default: return nullptr;
    }
}

// Sorts a field's type in a fixed order: numbers and strings by type code, then engine types, then
// enums. The same tests serve single fields and list elements, with kElement choosing which kind
// of command comes out.
template <class B, bool kElement> ChosenCommand ChooseCommand(const ScriptFieldInfo& info, FieldDescription& d)
{
    ChosenCommand chosen;
    int code = info.typeCode;
    // The flags go into the description, which the chosen command reads when it runs, so lists of
    // these types carry them as well. Flags set earlier are kept.
    if (code == Managed::kTypeBoolean)
        d.metaFlags |= 0x100;
    else if (code == Managed::kTypeChar)
        d.metaFlags |= 0x2000000;
    if (code >= Managed::kTypeBoolean && code <= Managed::kTypeString)
    {
        chosen.function = ValueCommandFor<B, kElement>(code);
        return chosen;
    }
    if (IsEngineType(info.fieldClass, code, info.common))
    {
        // Lists of built-in values and of references have element commands of their own.
        if constexpr (kElement)
        {
            // May find no command for the element type. The class is then still marked as an
            // engine type below, with no function, so that it is not mistaken for a nested class.
            const ChosenCommand element = ChooseEngineListElement<B>(info, d);
            if (element.function != nullptr)
                return element;
        }
        // Built-in values, native-backed classes and references (ScriptValueCommands.cpp).
        if constexpr (!kElement)
            return ChooseEngineFieldCommand(TransferKindOf<B>(), info, d);
        chosen.engineType = true;
        return chosen;
    }
    if (info.fieldClass != nullptr && ScriptingClassIsEnum(info.fieldClass))
    {
        ScriptingClassPtr underlying = info.fieldClass->m_ElementClass;
        const int underlyingCode = underlying != nullptr ? underlying->m_Type.m_TypeCode : 0;
        // An enum is streamed as its underlying number, with the same command and bytes as a plain
        // int or byte. An enum based on short, for example, ends in the error message below.
        if (underlyingCode == Managed::kTypeInt32 || underlyingCode == Managed::kTypeByte)
        {
            chosen.function = ValueCommandFor<B, kElement>(underlyingCode);
            return chosen;
        }
        std::string enumName;
        Managed::TypeGetFullName(&info.fieldClass->m_Type, enumName);
        ScriptingClassPtr declaring = ScriptingFieldGetParent(info.field);
        char message[1024];
        // Type names of generics can be long; snprintf cuts the message at 1023 characters and
        // still terminates it.
        std::snprintf(message, sizeof(message), "Unsupported enum type '%s' used for field '%s' in class '%s'",
                      enumName.c_str(), info.name, declaring != nullptr ? ScriptingClassGetName(declaring) : "");
        LogMessage(message, 0, __FILE__, __LINE__, kLogError, 0);
        chosen.engineType = true; // an enum is never walked as a nested class
    }
    // A class that no test claimed comes back as the default ChosenCommand, neither given a
    // function nor marked as an engine type.
    return chosen;
}

// Fills one table of entry points per backend type, so the backend is chosen once by picking a
// table and the commands themselves need no test of it at run time.
template <class B> constexpr BackendCommands MakeBackendCommands()
{
    BackendCommands commands;
    commands.chooseField = &ChooseCommand<B, false>;
    commands.chooseElement = &ChooseCommand<B, true>;
    commands.nested = &NestedCommand<B>;
    commands.list = &ListCommand<B>;
    commands.nestedElement = &NestedListElement<B>;
    commands.callback = &CallbackCommand<B>;
    return commands;
}

const BackendCommands s_StreamRead = MakeBackendCommands<StreamReadTransfer>();
const BackendCommands s_StreamReadSwapped = MakeBackendCommands<StreamReadSwappedTransfer>();
const BackendCommands s_StreamWrite = MakeBackendCommands<StreamWriteTransfer>();
const BackendCommands s_SafeRead = MakeBackendCommands<SafeReadTransfer>();
const BackendCommands s_TypeTree = MakeBackendCommands<TypeTreeTransfer>();
const BackendCommands s_Remap = MakeBackendCommands<RemapPPtrTransfer>();
} // namespace

// The kind must be the one of the transfer object that later runs the commands: TransferOf casts
// the context's transfer without a check, so a table of another kind would treat the object as the
// wrong class. The tables are static, so the pointer may be kept; an unknown kind gives null.
const BackendCommands* GetBackendCommands(uint8_t kind)
{
    switch (kind)
    {
    case kScriptTransferStreamRead: return &s_StreamRead;
    case kScriptTransferStreamReadSwapped: return &s_StreamReadSwapped;
    case kScriptTransferStreamWrite: return &s_StreamWrite;
    case kScriptTransferSafeRead: return &s_SafeRead;
    case kScriptTransferTypeTree: return &s_TypeTree;
    case kScriptTransferRemap: return &s_Remap;
    default: return nullptr;
    }
}

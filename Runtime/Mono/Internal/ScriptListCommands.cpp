// Lists of the built-in value types (Vector2 .. LayerMask), of object references and of the
// native-backed classes, on every backend. The list command (ScriptFieldCommands.cpp) opens the field and hands the slot to one of
// these element commands, which reads or writes the elements and sizes the slot's array.
//
// Value-type elements keep exactly the native record's bytes, so a managed element and its record
// are copied by memcpy. A reference element travels as a 12-byte record: the instance ID and two
// words that stay zero.

#include "Runtime/Mono/Internal/ScriptListCommands.h"
#include "Runtime/Mono/Internal/ScriptBackendTraits.h"
#include "Runtime/Mono/Internal/ScriptValueCommands.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <atomic>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// A reference element as the backends see it.
struct ScriptReferenceRecord
{
    SInt32 instanceID = 0;
    SInt32 unused[2] = {0, 0};
};
static_assert(sizeof(ScriptReferenceRecord) == 12);
} // namespace

template <> struct SerializeTraits<ScriptReferenceRecord> : SerializeTraitsBase<ScriptReferenceRecord>
{
    static constexpr size_t kMinStreamSize = 12; // m_FileID, m_PathID
    static constexpr bool MightContainPPtr() { return true; }
    // The converting read asks for any reference; the stored one names its class.
    static const char* GetTypeString(const ScriptReferenceRecord* = nullptr) { return "PPtr<$>"; }
    template <class TransferFunction> static void Transfer(ScriptReferenceRecord& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.instanceID);
    }
};

void ScriptSerializerInternal::SizeListSlot(ScriptListSlot& slot, ScriptingClassPtr elementClass, int32_t count)
{
    if (slot.length != count || slot.array == nullptr)
    {
        slot.array = ScriptingArrayNew(elementClass, count);
        slot.length = count;
    }
}

namespace
{
using ScriptSerializerInternal::kIsRemap;
using ScriptSerializerInternal::kIsSafeRead;
using ScriptSerializerInternal::kIsStreamRead;
using ScriptSerializerInternal::kIsStreamWrite;
using ScriptSerializerInternal::kIsSwapped;
using ScriptSerializerInternal::kIsTypeTree;
using ScriptSerializerInternal::SizeListSlot;
using ScriptSerializerInternal::TransferKindOf;
using ScriptSerializerInternal::TransferOf;

// The slot's array holds `count` elements afterwards: the same array when the length is unchanged,
// so a warm read of an unchanged list allocates nothing.
int32_t SlotCount(const ScriptListSlot& slot)
{
    return slot.array != nullptr && slot.length > 0 ? slot.length : 0;
}

// The stream form of these equals their memory form: a native-order read takes the whole block.
// A matrix streams row by row, so it is read element by element.
template <class R> constexpr bool kStreamEqualsMemory = !std::is_same_v<R, Matrix4x4f>;

// --- Built-in value types ------------------------------------------------------------------------

template <class B, class R> void ValueTypeListElement(const FieldTransferCommand& command, CommandContext& context)
{
    if constexpr (kIsRemap<B>)
        return; // values hold no references
    else
    {
        B& transfer = TransferOf<B>(context);
        const FieldDescription& d = command.description;
        ScriptListSlot& slot = *context.slot;
        if constexpr (kIsTypeTree<B>)
        {
            SInt32 count = 0;
            R element{};
            transfer.BeginField(d.name, "vector", nullptr, TransferMetaFlags(d.metaFlags));
            transfer.BeginArray("Array", "Array", &count, kNoTransferFlags);
            transfer.Transfer(element, "data");
            transfer.EndArray();
            transfer.EndField();
        }
        else if constexpr (kIsStreamWrite<B>)
        {
            SInt32 count = SlotCount(slot);
            transfer.TransferBasicData(count);
            for (int32_t i = 0; i < count; ++i)
            {
                R element;
                std::memcpy(static_cast<void*>(&element), slot.array->ElementAddress(i, int(sizeof(R))), sizeof(R));
                transfer.Transfer(element, "data");
            }
        }
        else if constexpr (kIsStreamRead<B>)
        {
            // A count the bytes left cannot hold is corruption: reported, and the list reads empty.
            const SInt32 count = transfer.ReadArrayCount(SerializeTraits<R>::kMinStreamSize);
            SizeListSlot(slot, d.commandClass, count);
            if constexpr (!kIsSwapped<B> && kStreamEqualsMemory<R>)
            {
                if (count > 0)
                    transfer.ReadDirect(slot.array->Data(), size_t(count) * sizeof(R));
            }
            else
            {
                for (int32_t i = 0; i < count; ++i)
                {
                    R element{};
                    transfer.Transfer(element, "data");
                    std::memcpy(slot.array->ElementAddress(i, int(sizeof(R))), static_cast<const void*>(&element),
                                sizeof(R));
                }
            }
        }
        else if constexpr (kIsSafeRead<B>)
        {
            TypeConverterFunction converter = nullptr;
            if (transfer.BeginField(d.name, "vector", &converter, true) == SafeReadTransfer::kFieldAbsent)
                return;
            std::vector<R> values;
            transfer.TransferSTLStyleArray(values);
            transfer.EndField();
            if (!transfer.DidReadLastField())
                return;
            SizeListSlot(slot, d.commandClass, int32_t(values.size()));
            if (!values.empty())
                std::memcpy(slot.array->Data(), static_cast<const void*>(values.data()), values.size() * sizeof(R));
        }
    }
}

// --- Object references ---------------------------------------------------------------------------

// The backend's flag word decides how IDs turn back into objects.
template <class B> bool DirectRead(const B& transfer)
{
    return transfer.GetFlags() != 0;
}

SInt32 InstanceIDOf(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? SInt32(ScriptingObjectInstanceID(wrapper)) : 0;
}

// Algorithm of every reading backend: the array from the IDs; an ID without an object gives null.
void ReferencesToSlot(const std::vector<ScriptReferenceRecord>& records, ScriptListSlot& slot,
                      ScriptingClassPtr elementClass, bool directRead)
{
    SizeListSlot(slot, elementClass, int32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        *slot.array->ReferenceAt(int(i)) = ScriptingWrapperForInstanceID(records[i].instanceID, directRead);
}

template <class B> void ReferenceListElement(const FieldTransferCommand& command, CommandContext& context)
{
    B& transfer = TransferOf<B>(context);
    const FieldDescription& d = command.description;
    ScriptListSlot& slot = *context.slot;
    if constexpr (kIsTypeTree<B>)
    {
        SInt32 count = 0;
        ScriptReferenceRecord element;
        const std::string typeName = std::string("PPtr<$") + ScriptingClassGetName(d.commandClass) + ">";
        transfer.BeginField(d.name, "vector", nullptr, TransferMetaFlags(d.metaFlags));
        transfer.BeginArray("Array", "Array", &count, kNoTransferFlags);
        transfer.TransferWithTypeString(element, "data", typeName.c_str());
        transfer.EndArray();
        transfer.EndField();
    }
    else if constexpr (kIsStreamWrite<B>)
    {
        SInt32 count = SlotCount(slot);
        transfer.TransferBasicData(count);
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptReferenceRecord element;
            element.instanceID = InstanceIDOf(*slot.array->ReferenceAt(i));
            transfer.Transfer(element, "data");
        }
    }
    else if constexpr (kIsStreamRead<B>)
    {
        const SInt32 count = transfer.ReadArrayCount(SerializeTraits<ScriptReferenceRecord>::kMinStreamSize);
        SizeListSlot(slot, d.commandClass, count);
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptReferenceRecord element;
            transfer.Transfer(element, "data");
            *slot.array->ReferenceAt(i) = ScriptingWrapperForInstanceID(element.instanceID, DirectRead(transfer));
        }
    }
    else if constexpr (kIsSafeRead<B>)
    {
        TypeConverterFunction converter = nullptr;
        if (transfer.BeginField(d.name, "vector", &converter, true) == SafeReadTransfer::kFieldAbsent)
            return;
        std::vector<ScriptReferenceRecord> records;
        transfer.TransferSTLStyleArray(records);
        transfer.EndField();
        if (transfer.DidReadLastField())
            ReferencesToSlot(records, slot, d.commandClass, DirectRead(transfer));
    }
    else if constexpr (kIsRemap<B>)
    {
        std::vector<ScriptReferenceRecord> records(size_t(SlotCount(slot)));
        for (size_t i = 0; i < records.size(); ++i)
            records[i].instanceID = InstanceIDOf(*slot.array->ReferenceAt(int(i)));
        if (d.metaFlags != 0)
            transfer.PushMetaFlag(d.metaFlags);
        for (ScriptReferenceRecord& record : records)
            transfer.TransferPPtr(record.instanceID);
        if (d.metaFlags != 0)
            transfer.PopMetaFlag();
        if (transfer.IsReadingPPtr())
            ReferencesToSlot(records, slot, d.commandClass, DirectRead(transfer));
    }
}

// --- Native-backed classes -----------------------------------------------------------------------

// The single-value command of a native-backed kind on backend B, run once per element. A list
// command record has room for one function only, so the element command finds the value command
// here; it is the same function for every class of the kind, and every build stores the same value.
template <class B, EngineFieldType K> std::atomic<CommandFunction>& NativeValueCommand()
{
    static std::atomic<CommandFunction> command{nullptr};
    return command;
}

// The least stream bytes of one element, to bound a stored count by the data left.
template <EngineFieldType K> constexpr size_t kNativeMinStreamSize = K == EngineFieldType::kAnimationCurve ? 12
                                                                     : K == EngineFieldType::kGradient     ? 68
                                                                     : K == EngineFieldType::kRectOffset   ? 16
                                                                                                           : 4;

template <class B, EngineFieldType K> void NativeBackedListElement(const FieldTransferCommand& command, CommandContext& context)
{
    const CommandFunction valueCommand = NativeValueCommand<B, K>().load(std::memory_order_relaxed);
    if (valueCommand == nullptr)
        return;
    B& transfer = TransferOf<B>(context);
    const FieldDescription& d = command.description;
    ScriptListSlot& slot = *context.slot;
    // Each element is the value command's field at the slot of the array that holds the object.
    FieldTransferCommand element;
    element.function = valueCommand;
    element.description = d;
    element.description.name = "data";
    element.description.fieldClass = d.commandClass;
    element.description.typeCode = d.commandTypeCode;
    element.description.offset = int32_t(Managed::kObjectHeaderSize);
    element.description.metaFlags = 0;
    element.description.elementCommand = nullptr;
    auto runOn = [&](ScriptingObjectPtr* at) {
        CommandContext inner = context;
        inner.target = ScriptTarget{0, at, d.commandClass};
        inner.slot = nullptr;
        valueCommand(element, inner);
    };
    auto runElements = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            runOn(slot.array->ReferenceAt(i));
    };
    if constexpr (kIsTypeTree<B>)
    {
        SInt32 count = 0;
        ScriptingObjectPtr none = nullptr;
        transfer.BeginField(d.name, "vector", nullptr, TransferMetaFlags(d.metaFlags));
        transfer.BeginArray("Array", "Array", &count, kNoTransferFlags);
        runOn(&none);
        transfer.EndArray();
        transfer.EndField();
    }
    else if constexpr (kIsStreamWrite<B>)
    {
        SInt32 count = SlotCount(slot);
        transfer.TransferBasicData(count);
        runElements(count);
    }
    else if constexpr (kIsStreamRead<B>)
    {
        const SInt32 count = transfer.ReadArrayCount(kNativeMinStreamSize<K>);
        SizeListSlot(slot, d.commandClass, count);
        runElements(count);
    }
    else if constexpr (kIsSafeRead<B>)
    {
        TypeConverterFunction converter = nullptr;
        if (transfer.BeginField(d.name, "vector", &converter, true) == SafeReadTransfer::kFieldAbsent)
            return;
        SInt32 count = 0;
        const bool stored = transfer.BeginArray("Array", "Array", count);
        // A "vector" without its "Array" empties the list.
        SizeListSlot(slot, d.commandClass, stored && count > 0 ? count : 0);
        if (stored)
        {
            runElements(slot.length);
            transfer.EndArray();
        }
        transfer.EndField();
    }
    else if constexpr (kIsRemap<B>)
    {
        if constexpr (K == EngineFieldType::kGUIStyle)
        {
            if (d.metaFlags != 0)
                transfer.PushMetaFlag(d.metaFlags);
            runElements(SlotCount(slot));
            if (d.metaFlags != 0)
                transfer.PopMetaFlag();
        }
    }
}

template <class B, EngineFieldType K> ChosenCommand NativeBackedChoice(const ScriptFieldInfo& info)
{
    FieldDescription scratch;
    ChosenCommand value = ChooseEngineFieldCommand(TransferKindOf<B>(), info, scratch);
    ChosenCommand chosen;
    chosen.engineType = true;
    if (value.function == nullptr)
        return chosen;
    NativeValueCommand<B, K>().store(value.function, std::memory_order_relaxed);
    chosen.function = &NativeBackedListElement<B, K>;
    chosen.canHoldReferences = value.canHoldReferences;
    return chosen;
}

template <class B, class R> ChosenCommand ValueChoice(ScriptingClassPtr elementClass)
{
    ChosenCommand chosen;
    chosen.engineType = true;
    // The managed value must keep the record's bytes; a class registered with another layout gets
    // no command rather than a corrupting copy.
    if (ScriptingClassValueSize(elementClass) == int(sizeof(R)))
        chosen.function = &ValueTypeListElement<B, R>;
    return chosen;
}
} // namespace

template <class B> ChosenCommand ChooseEngineListElement(const ScriptFieldInfo& info, FieldDescription&)
{
    ChosenCommand chosen;
    const CommonScriptingClasses* common = info.common;
    ScriptingClassPtr klass = info.fieldClass;
    if (common == nullptr || klass == nullptr)
        return chosen;
    if (klass == common->vector2) return ValueChoice<B, Vector2f>(klass);
    if (klass == common->vector3) return ValueChoice<B, Vector3f>(klass);
    if (klass == common->vector4) return ValueChoice<B, Vector4f>(klass);
    if (klass == common->rect) return ValueChoice<B, Rectf>(klass);
    if (klass == common->quaternion) return ValueChoice<B, Quaternionf>(klass);
    if (klass == common->matrix4x4) return ValueChoice<B, Matrix4x4f>(klass);
    if (klass == common->bounds) return ValueChoice<B, AABB>(klass);
    if (klass == common->color) return ValueChoice<B, ColorRGBAf>(klass);
    if (klass == common->color32) return ValueChoice<B, ColorRGBA32>(klass);
    if (klass == common->layerMask) return ValueChoice<B, BitField>(klass);
    switch (ClassifyEngineFieldType(klass, info.typeCode, common))
    {
    case EngineFieldType::kAnimationCurve: return NativeBackedChoice<B, EngineFieldType::kAnimationCurve>(info);
    case EngineFieldType::kGradient: return NativeBackedChoice<B, EngineFieldType::kGradient>(info);
    case EngineFieldType::kRectOffset: return NativeBackedChoice<B, EngineFieldType::kRectOffset>(info);
    case EngineFieldType::kGUIStyle: return NativeBackedChoice<B, EngineFieldType::kGUIStyle>(info);
    default: break;
    }
    if (info.typeCode == Managed::kTypeClass && common->object != nullptr &&
        ScriptingClassIsSubclassOf(klass, common->object))
    {
        chosen.engineType = true;
        chosen.canHoldReferences = true;
        chosen.function = &ReferenceListElement<B>;
    }
    return chosen;
}

template ChosenCommand ChooseEngineListElement<StreamReadTransfer>(const ScriptFieldInfo&, FieldDescription&);
template ChosenCommand ChooseEngineListElement<StreamReadSwappedTransfer>(const ScriptFieldInfo&, FieldDescription&);
template ChosenCommand ChooseEngineListElement<StreamWriteTransfer>(const ScriptFieldInfo&, FieldDescription&);
template ChosenCommand ChooseEngineListElement<SafeReadTransfer>(const ScriptFieldInfo&, FieldDescription&);
template ChosenCommand ChooseEngineListElement<TypeTreeTransfer>(const ScriptFieldInfo&, FieldDescription&);
template ChosenCommand ChooseEngineListElement<RemapPPtrTransfer>(const ScriptFieldInfo&, FieldDescription&);

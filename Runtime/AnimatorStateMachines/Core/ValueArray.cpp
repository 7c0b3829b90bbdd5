/*
 * Builds, copies and frees value storage laid out by a constant, whose entries each name a kind
 * and a slot inside that kind's array. CountKinds turns a constant into array sizes, and value
 * sets and masks are both sized from it, so those made from one constant agree slot for slot.
 * Plain and masked copies work on slots and never look at a constant, while gather and scatter go
 * through the entries of two constants to join different layouts. Matching sizes and indexes is
 * left to the caller, and storage must go back to the allocator it came from.
 */
#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mecanim
{
namespace
{
// Leaves the array's pointer as it was, so the array must not be read or freed again. The destroy
// functions free the owning object straight afterwards.
template <class T> void FreeArray(BlobArray<T>& array, memory::Allocator& allocator)
{
    if (array.data() != nullptr)
        allocator.Deallocate(array.data());
}

template <class T> void CopyPrefix(const BlobArray<T>& source, BlobArray<T>& destination)
{
    // The shorter side sets the limit: 5 source slots into 3 destination slots copy 3, and 3 into
    // 5 leave destination slots 3 and 4 as they were.
    const uint32_t n = std::min(source.size(), destination.size());
    // An empty array may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n != 0)
        std::memcpy(static_cast<void*>(destination.data()), source.data(), n * sizeof(T));
}

template <class T> void Fill(BlobArray<T>& array, const T& value)
{
    for (T& element : array)
        element = value;
}

struct KindCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// Entries of type float, trigger, bool, float give 2 bools and 2 floats. Only types are counted,
// so arrays of these sizes fit the constant only while the m_Index values of each kind stay below
// that kind's count.
KindCounts CountKinds(const ValueArrayConstant* constant)
{
    KindCounts counts;
    // Without a constant all counts stay zero, so a value set or mask created from null is empty
    // rather than a failure.
    if (constant == nullptr)
        return counts;
    for (const ValueConstant& entry : constant->m_ValueArray)
    {
        switch (entry.m_Type)
        {
        // Triggers live in the bool array and must add to its size, because CopyValue addresses
        // them there.
        case kBoolType:
        case kTriggerType:
            ++counts.bools;
            break;
        case kIntType:
            ++counts.ints;
            break;
        case kFloatType:
            ++counts.floats;
            break;
        case kPositionType:
            ++counts.positions;
            break;
        case kQuaternionType:
            ++counts.quaternions;
            break;
        case kScaleType:
            ++counts.scales;
            break;
        default:
            break;
        }
    }
    return counts;
}

// Copies one value of the given kind between two sets; kinds without slots copy nothing.
void CopyValue(uint32_t type, const ValueArray* source, uint32_t sourceIndex, ValueArray* destination,
               uint32_t destinationIndex)
{
    // The type picks the array on both sides, so it has to hold for both. The indexes are slots
    // within that kind, not entry positions, and are used unchecked.
    switch (type)
    {
    case kBoolType:
    case kTriggerType:
        destination->m_BoolValues[destinationIndex] = source->m_BoolValues[sourceIndex];
        break;
    case kFloatType:
        destination->m_FloatValues[destinationIndex] = source->m_FloatValues[sourceIndex];
        break;
    case kIntType:
        destination->m_IntValues[destinationIndex] = source->m_IntValues[sourceIndex];
        break;
    case kPositionType:
        destination->m_PositionValues[destinationIndex] = source->m_PositionValues[sourceIndex];
        break;
    case kQuaternionType:
        destination->m_QuaternionValues[destinationIndex] = source->m_QuaternionValues[sourceIndex];
        break;
    case kScaleType:
        destination->m_ScaleValues[destinationIndex] = source->m_ScaleValues[sourceIndex];
        break;
    default:
        break;
    }
}

// Copies the slots whose mask entry equals copyWhere. With 5 destination slots and a mask of on,
// off, on, true copies slots 0 and 2 and false copies 1, 3 and 4, so the two directions together
// cover each slot once.
template <class T>
void MaskedCopyKind(const BlobArray<T>& source, BlobArray<T>& destination, const BlobArray<bool>& mask,
                    bool copyWhere)
{
    // The destination sets the range, so the source needs storage for each slot that gets copied.
    const uint32_t count = destination.size();
    const uint32_t masked = std::min(count, mask.size());
    for (uint32_t i = 0; i < masked; ++i)
    {
        if (mask[i] == copyWhere)
            destination[i] = source[i];
    }
    // Past the mask's storage every slot is off.
    if (!copyWhere)
    {
        for (uint32_t i = masked; i < count; ++i)
            destination[i] = source[i];
    }
}

// Bools are included although CreateValueArrayMask gives them no entries. With such a mask,
// copyWhere true copies no bools and false copies all of the destination's.
void MaskedCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask, bool copyWhere)
{
    MaskedCopyKind(source->m_PositionValues, destination->m_PositionValues, mask->m_PositionValues,
                   copyWhere);
    MaskedCopyKind(source->m_QuaternionValues, destination->m_QuaternionValues, mask->m_QuaternionValues,
                   copyWhere);
    MaskedCopyKind(source->m_ScaleValues, destination->m_ScaleValues, mask->m_ScaleValues, copyWhere);
    MaskedCopyKind(source->m_FloatValues, destination->m_FloatValues, mask->m_FloatValues, copyWhere);
    MaskedCopyKind(source->m_IntValues, destination->m_IntValues, mask->m_IntValues, copyWhere);
    MaskedCopyKind(source->m_BoolValues, destination->m_BoolValues, mask->m_BoolValues, copyWhere);
}

// The five kinds that masks built from a constant carry.
template <class Op> void ForEachMaskKind(ValueArrayMask* destination, const ValueArrayMask* source, Op op)
{
    // A null source becomes a null array pointer, which lets operations on a single mask share
    // this walk. An op that reads its second argument therefore needs a real source.
    op(destination->m_IntValues, source ? &source->m_IntValues : nullptr);
    op(destination->m_FloatValues, source ? &source->m_FloatValues : nullptr);
    op(destination->m_PositionValues, source ? &source->m_PositionValues : nullptr);
    op(destination->m_QuaternionValues, source ? &source->m_QuaternionValues : nullptr);
    op(destination->m_ScaleValues, source ? &source->m_ScaleValues : nullptr);
}
} // namespace

// All entries share one kind, so an entry's slot equals its position. Only type and slot are
// written here; IDs stay as CreateValueConstantArray left them. On failure the constant is not
// changed.
bool InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t count,
                            memory::Allocator& allocator)
{
    ValueConstant* entries = CreateValueConstantArray(count, 4, allocator);
    // Zero entries need no storage, so a null array counts as out of memory only when count is
    // nonzero.
    if (count != 0 && entries == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    // From here the constant owns the entries, and DestroyValueArrayConstant frees them with it.
    constant->m_ValueArray.Adopt(entries, count);
    return true;
}

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>();
    if (constant == nullptr)
        return nullptr;
    if (!InitValueArrayConstant(constant, type, count, allocator))
    {
        // Initialization fails only before it hands over any entries, so the constant itself is
        // all there is to free.
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

// Slot numbers are copied unchanged, so if a value set is to be created from a shortened clone,
// the entries kept must still use slots below their own count per kind. The count must not exceed
// the entries source really has.
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant* source, uint32_t count,
                                            memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>();
    // The source is not read when count is 0, so it may be null then. The result is an empty
    // constant, or null if even that could not be allocated.
    if (constant == nullptr || count == 0)
        return constant;
    ValueConstant* entries = CreateValueConstantArray(count, 4, allocator);
    if (entries == nullptr)
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    std::memcpy(entries, source->m_ValueArray.data(), count * sizeof(ValueConstant));
    constant->m_ValueArray.Adopt(entries, count);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first, because the pointer to them is stored in the constant freed next.
    FreeArray(constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

// Linear search that returns the entry's position, not its slot: entry 5 may well be float slot 2.
// The position is what gather and scatter tables hold, and the slot has to be read from that
// entry's m_Index.
uint32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return kValueIndexNone;
    const uint32_t count = constant->m_ValueArray.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (constant->m_ValueArray[i].m_ID == id)
            return i;
    }
    return kValueIndexNone;
}

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArray* values = allocator.Construct<ValueArray>();
    if (values == nullptr)
        return nullptr;
    const KindCounts counts = CountKinds(constant);
    // The chain stops at the first array that cannot be allocated, leaving the later ones as
    // constructed.
    const bool ok = values->m_BoolValues.Resize(counts.bools, &allocator) &&
                    values->m_IntValues.Resize(counts.ints, &allocator) &&
                    values->m_FloatValues.Resize(counts.floats, &allocator) &&
                    values->m_PositionValues.Resize(counts.positions, &allocator) &&
                    values->m_QuaternionValues.Resize(counts.quaternions, &allocator) &&
                    values->m_ScaleValues.Resize(counts.scales, &allocator);
    if (!ok)
    {
        // Cleans up a half-built set: FreeArray skips arrays whose data is still null, so it does
        // not matter where the chain stopped.
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    // These two kinds have nonzero defaults. An all-zero quaternion is no rotation, and a zero
    // scale would collapse whatever uses it.
    Fill(values->m_QuaternionValues, float4{0, 0, 0, 1});
    Fill(values->m_ScaleValues, float4{1, 1, 1, 1});
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // Each kind has its own allocation, so a kind added to ValueArray also needs a line here, in
    // CreateValueArray and in the copies.
    FreeArray(values->m_BoolValues, allocator);
    FreeArray(values->m_IntValues, allocator);
    FreeArray(values->m_FloatValues, allocator);
    FreeArray(values->m_PositionValues, allocator);
    FreeArray(values->m_QuaternionValues, allocator);
    FreeArray(values->m_ScaleValues, allocator);
    allocator.Deallocate(values);
}

// Copies by slot number without regard to entries, so it suits sets that share a layout. Sets of
// different constants need ValueArrayCopyGather or ValueArrayCopyScatter.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    CopyPrefix(source->m_BoolValues, destination->m_BoolValues);
    CopyPrefix(source->m_IntValues, destination->m_IntValues);
    CopyPrefix(source->m_FloatValues, destination->m_FloatValues);
    CopyPrefix(source->m_PositionValues, destination->m_PositionValues);
    CopyPrefix(source->m_QuaternionValues, destination->m_QuaternionValues);
    CopyPrefix(source->m_ScaleValues, destination->m_ScaleValues);
}

// The table needs one element per destination entry, and several entries may take the same source.
// If sourceIndexOf[0] is 3, source entry 3 is float slot 1 and destination entry 0 is float slot
// 0, float slot 1 is copied to float slot 0.
void ValueArrayCopyGather(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                          const ValueArrayConstant* destinationConstant, ValueArray* destination,
                          const int32_t* sourceIndexOf)
{
    const uint32_t count = destinationConstant->m_ValueArray.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t s = sourceIndexOf[i];
        // Only -1 means no partner; other values are used as positions, so they must lie within
        // the source constant.
        if (s == -1)
            continue;
        const ValueConstant& from = sourceConstant->m_ValueArray[uint32_t(s)];
        const ValueConstant& to = destinationConstant->m_ValueArray[i];
        // The codes must match exactly. A bool and a trigger do not copy to each other, although
        // both use bool slots.
        if (from.m_Type != to.m_Type)
            continue;
        CopyValue(to.m_Type, source, from.m_Index, destination, to.m_Index);
    }
}

// The table needs one element per source entry. If two source entries name the same destination,
// the later one wins, because entries are handled in ascending order.
void ValueArrayCopyScatter(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                           const ValueArrayConstant* destinationConstant, ValueArray* destination,
                           const int32_t* destinationIndexOf)
{
    const uint32_t count = sourceConstant->m_ValueArray.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t d = destinationIndexOf[i];
        if (d == -1)
            continue;
        const ValueConstant& from = sourceConstant->m_ValueArray[i];
        const ValueConstant& to = destinationConstant->m_ValueArray[uint32_t(d)];
        if (from.m_Type != to.m_Type)
            continue;
        CopyValue(from.m_Type, source, from.m_Index, destination, to.m_Index);
    }
}

void ValueArrayMaskedCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    MaskedCopy(source, destination, mask, true);
}

void ValueArrayMaskedCopyInverse(const ValueArray* source, ValueArray* destination,
                                 const ValueArrayMask* mask)
{
    MaskedCopy(source, destination, mask, false);
}

// The bool count is not used, so the mask's bool array stays empty and the masked copies treat
// bool slots as off.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = allocator.Construct<ValueArrayMask>();
    if (mask == nullptr)
        return nullptr;
    const KindCounts counts = CountKinds(constant);
    const bool ok = mask->m_IntValues.Resize(counts.ints, &allocator) &&
                    mask->m_FloatValues.Resize(counts.floats, &allocator) &&
                    mask->m_PositionValues.Resize(counts.positions, &allocator) &&
                    mask->m_QuaternionValues.Resize(counts.quaternions, &allocator) &&
                    mask->m_ScaleValues.Resize(counts.scales, &allocator);
    if (!ok)
    {
        // As with value sets, the destroy function copes with a mask whose arrays are only partly
        // allocated.
        DestroyValueArrayMask(mask, allocator);
        return nullptr;
    }
    ValueArrayMaskFill(mask, false);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    // Frees just the five arrays CreateValueArrayMask allocates; bool storage attached to a mask
    // by other means stays with whoever attached it.
    FreeArray(mask->m_IntValues, allocator);
    FreeArray(mask->m_FloatValues, allocator);
    FreeArray(mask->m_PositionValues, allocator);
    FreeArray(mask->m_QuaternionValues, allocator);
    FreeArray(mask->m_ScaleValues, allocator);
    allocator.Deallocate(mask);
}

void ValueArrayMaskFill(ValueArrayMask* mask, bool value)
{
    ForEachMaskKind(mask, nullptr,
                    [value](BlobArray<bool>& entries, const BlobArray<bool>*) { Fill(entries, value); });
}

void ValueArrayMaskCopy(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskKind(destination, source,
                    [](BlobArray<bool>& to, const BlobArray<bool>* from)
                    {
                        // The destination's size drives the loop here and in the two operations
                        // below, so the source needs at least as many entries of each kind.
                        for (uint32_t i = 0; i < to.size(); ++i)
                            to[i] = (*from)[i];
                    });
}

void ValueArrayMaskOr(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskKind(destination, source,
                    [](BlobArray<bool>& to, const BlobArray<bool>* from)
                    {
                        // The source is read only where the destination is off, since an entry
                        // that is on stays on.
                        for (uint32_t i = 0; i < to.size(); ++i)
                            to[i] = to[i] ? true : (*from)[i];
                    });
}

void ValueArrayMaskAnd(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskKind(destination, source,
                    [](BlobArray<bool>& to, const BlobArray<bool>* from)
                    {
                        // The source can only switch entries off: on and off gives off, and an
                        // entry that is off stays off.
                        for (uint32_t i = 0; i < to.size(); ++i)
                            to[i] = to[i] ? (*from)[i] : false;
                    });
}

// Bools are not part of the flip. On a mask without bool entries, ValueArrayMaskedCopy still skips
// bools after inverting, whereas ValueArrayMaskedCopyInverse copies them, so the two are not
// interchangeable.
void ValueArrayMaskInvert(ValueArrayMask* mask)
{
    ForEachMaskKind(mask, nullptr,
                    [](BlobArray<bool>& entries, const BlobArray<bool>*)
                    {
                        for (bool& entry : entries)
                            entry = !entry;
                    });
}
} // namespace mecanim

#pragma once
// Value sets: the values of a ValueArrayConstant's entries in one typed array per kind, the masks
// that select slots of them, and the copies between them. Only the create operations allocate;
// nothing checks counts or slots, which the constants guarantee.

#include "Runtime/AnimationData/Mecanim/BlobTypes.h"
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"

#include <cstdint>

namespace mecanim
{
// The m_Type codes of a ValueConstant. Triggers share the bool slots; other codes have no slot.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10,
};

constexpr uint32_t kValueIndexNone = 0xFFFFFFFFu;

struct ValueArray
{
    BlobArray<bool> m_BoolValues;
    BlobArray<int32_t> m_IntValues;
    BlobArray<float> m_FloatValues;
    BlobArray<float4> m_PositionValues;
    BlobArray<float4> m_QuaternionValues;
    BlobArray<float4> m_ScaleValues;
    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One byte per slot, on or off. Masks built from a constant carry no bool entries.
struct ValueArrayMask
{
    BlobArray<bool> m_BoolValues;
    BlobArray<bool> m_IntValues;
    BlobArray<bool> m_FloatValues;
    BlobArray<bool> m_PositionValues;
    BlobArray<bool> m_QuaternionValues;
    BlobArray<bool> m_ScaleValues;
};

// A constant of count entries of one kind in slots 0 to count - 1; null when out of memory.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
bool InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t count,
                            memory::Allocator& allocator);
// The first count entries of source, byte for byte (source's own count is not consulted).
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant* source, uint32_t count,
                                            memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// Position of the first entry with this ID, kValueIndexNone when there is none.
uint32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// Slots per kind for the constant's entries, each at its default: false, 0, (0, 0, 0, 0),
// identity quaternions and unit scales. Null when out of memory (nothing is kept).
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);

// Per kind the first min(source, destination) slots.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// Between value sets of two constants: destination entry i takes source entry sourceIndexOf[i];
// -1 and entries of another kind are skipped.
void ValueArrayCopyGather(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                          const ValueArrayConstant* destinationConstant, ValueArray* destination,
                          const int32_t* sourceIndexOf);
// The same driven from the source side: source entry i goes to destination entry destinationIndexOf[i].
void ValueArrayCopyScatter(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                           const ValueArrayConstant* destinationConstant, ValueArray* destination,
                           const int32_t* destinationIndexOf);
// Copies the destination slots whose mask entry is on (the inverse: off). A slot at or past the
// mask's count of its kind counts as off, so bool-less masks work with any destination.
void ValueArrayMaskedCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
void ValueArrayMaskedCopyInverse(const ValueArray* source, ValueArray* destination,
                                 const ValueArrayMask* mask);

// Int, float, position, quaternion and scale entries for the constant, all off. Null when out of memory.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
// These act on the five kinds other than bool, slot i below the destination's count.
void ValueArrayMaskFill(ValueArrayMask* mask, bool value);
void ValueArrayMaskCopy(ValueArrayMask* destination, const ValueArrayMask* source);
void ValueArrayMaskOr(ValueArrayMask* destination, const ValueArrayMask* source);
void ValueArrayMaskAnd(ValueArrayMask* destination, const ValueArrayMask* source);
void ValueArrayMaskInvert(ValueArrayMask* mask);
} // namespace mecanim

/*
 * Moves small value types (vectors, colours, matrices, curves, gradients, hashes) through any
 * transfer backend by handing over their members under fixed names. Each Transfer body serves
 * reading, writing and type tree generation alike, so the order of its calls is the order of the
 * stream. Records made of floats first try a shortcut that only the converting read takes: when
 * the stored node has the same type name and size, all floats are read at once. Otherwise the
 * members go one by one. Types whose memory differs from their stored form, such as the
 * column-major matrix, are rearranged on the way.
 */
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Gradient.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <cstring>
#include <type_traits>

namespace
{
// Only the generator records node flags; the other backends have nothing to mark.
template <class TransferFunction> void AddNodeMetaFlag(TransferFunction& transfer, UInt32 flags)
{
    // Decided at compile time, so the other backends need no AddCurrentMetaFlag of their own.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.AddCurrentMetaFlag(flags);
    else
    {
        (void)transfer;
        (void)flags;
    }
}

// Indexed as [row][column]. The names go into generated trees and are what the converting read
// asks for, so changing one makes it a different field.
const char* const kMatrixElementNames[4][4] = {
    {"e00", "e01", "e02", "e03"},
    {"e10", "e11", "e12", "e13"},
    {"e20", "e21", "e22", "e23"},
    {"e30", "e31", "e32", "e33"},
};

// The three gradient tables are sized by Gradient::kMaxKeys. Should that grow, the added entries
// would be null names until they are filled in here.
const char* const kGradientKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                           "key4", "key5", "key6", "key7"};
const char* const kGradientColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                 "ctime4", "ctime5", "ctime6", "ctime7"};
const char* const kGradientAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                 "atime4", "atime5", "atime6", "atime7"};

// Every field of a gradient carries meta flag 1.
constexpr TransferMetaFlags kGradientFieldFlags = TransferMetaFlags(1);
constexpr TransferMetaFlags kColor32WordFlags = TransferMetaFlags(1);
constexpr TransferMetaFlags kBitFieldBitsFlags = TransferMetaFlags(0x400001);
constexpr TransferMetaFlags kCurveFieldFlags = TransferMetaFlags(1);

// The converting read of a record of floats: stored under the same type name with the same fixed
// size and no alignment, the bytes are the record's and are read in one piece, as any fixed-size
// field is. Anything else is read member by member.
template <class TransferFunction>
bool ReadFloatsInOnePiece(TransferFunction& transfer, const char* typeName, float* destination, size_t count)
{
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Nothing has been read into destination at this point, so the caller can fall back to its
        // members and keep the old values as defaults. A Vector3f asks for a plain node of 3 * 4 =
        // 12 bytes.
        if (!transfer.CurrentNodeIsPlain(typeName, SInt32(count * sizeof(float))))
            return false;
        transfer.ReadCurrentBytes(destination, count * sizeof(float));
        // The bytes come in raw, so each float is reversed on its own; reversing the whole run
        // would also turn round the order of the members.
        if (transfer.ConvertEndianess())
            for (size_t i = 0; i < count; ++i)
                SwapEndianBytes(destination[i]);
        return true;
    }
    else
    {
        (void)transfer;
        (void)typeName;
        (void)destination;
        (void)count;
        // False sends the caller on to its member-by-member path, which is the only path for
        // writing, generating and the plain stream reads.
        return false;
    }
}

template <class Record, class TransferFunction> bool ReadRecordInOnePiece(Record& data, TransferFunction& transfer)
{
    // This checks the size alone. That the members really are floats, lying in memory in the order
    // Transfer names them, is for each record type to keep: a member moved in the struct but not
    // in Transfer would be filled from the wrong float.
    static_assert(sizeof(Record) % sizeof(float) == 0, "records of floats only");
    float values[sizeof(Record) / sizeof(float)];
    if (!ReadFloatsInOnePiece(transfer, SerializeTraits<Record>::GetTypeString(), values, sizeof(Record) / sizeof(float)))
        return false;
    // The values pass through a local array, so data is touched only after a complete read. The
    // cast to void* lets records with constructors of their own be filled bytewise.
    std::memcpy(static_cast<void*>(&data), values, sizeof(Record));
    return true;
}
} // namespace

// --- vectors and rotations

template <class Record, size_t kFloats> constexpr bool IsLaidOutAsFloats()
{
    // Equal size rules out padding and extra members, and trivially copyable is what makes the
    // memcpy in ReadRecordInOnePiece valid.
    return sizeof(Record) == kFloats * sizeof(float) && std::is_trivially_copyable_v<Record> &&
           std::is_standard_layout_v<Record>;
}
// If Vector3f were padded to 16 bytes, the one-piece read would ask for 16 where the stored fields
// x, y and z add up to 12, and would never match.
static_assert(IsLaidOutAsFloats<Vector2f, 2>() && IsLaidOutAsFloats<Vector3f, 3>() &&
                  IsLaidOutAsFloats<Vector4f, 4>() && IsLaidOutAsFloats<Quaternionf, 4>() &&
                  IsLaidOutAsFloats<ColorRGBAf, 4>(),
              "the records marked plain are their stored floats");

// The pointer is there only to select by type and is not looked at; ReadRecordInOnePiece calls
// this with no argument. The name returned is both written to generated trees and compared with
// the stored one.
const char* SerializeTraits<Vector2f>::GetTypeString(const Vector2f*)
{
    return "Vector2f";
}
template <class TransferFunction> void SerializeTraits<Vector2f>::Transfer(Vector2f& data, TransferFunction& transfer)
{
    if (ReadRecordInOnePiece(data, transfer))
        return;
    // Set before the members so that the generator's BeginField copies the flag from this node to
    // x and y as well.
    AddNodeMetaFlag(transfer, kTransferUsingFlowMappingStyle);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
}

const char* SerializeTraits<Vector3f>::GetTypeString(const Vector3f*)
{
    return "Vector3f";
}
template <class TransferFunction> void SerializeTraits<Vector3f>::Transfer(Vector3f& data, TransferFunction& transfer)
{
    if (ReadRecordInOnePiece(data, transfer))
        return;
    AddNodeMetaFlag(transfer, kTransferUsingFlowMappingStyle);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
}

const char* SerializeTraits<Vector4f>::GetTypeString(const Vector4f*)
{
    return "Vector4f";
}
template <class TransferFunction> void SerializeTraits<Vector4f>::Transfer(Vector4f& data, TransferFunction& transfer)
{
    if (ReadRecordInOnePiece(data, transfer))
        return;
    AddNodeMetaFlag(transfer, kTransferUsingFlowMappingStyle);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
    transfer.Transfer(data.w, "w");
}

const char* SerializeTraits<Quaternionf>::GetTypeString(const Quaternionf*)
{
    return "Quaternionf";
}
template <class TransferFunction>
void SerializeTraits<Quaternionf>::Transfer(Quaternionf& data, TransferFunction& transfer)
{
    if (ReadRecordInOnePiece(data, transfer))
        return;
    AddNodeMetaFlag(transfer, kTransferUsingFlowMappingStyle);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.z, "z");
    transfer.Transfer(data.w, "w");
}

const char* SerializeTraits<Rectf>::GetTypeString(const Rectf*)
{
    return "Rectf";
}
template <class TransferFunction> void SerializeTraits<Rectf>::Transfer(Rectf& data, TransferFunction& transfer)
{
    if (ReadRecordInOnePiece(data, transfer))
        return;
    // Called while the Rectf node is the open one; after a field had been begun, the generator
    // would put the version on that field instead.
    transfer.SetVersion(2);
    transfer.Transfer(data.x, "x");
    transfer.Transfer(data.y, "y");
    transfer.Transfer(data.width, "width");
    transfer.Transfer(data.height, "height");
}

// --- colours and masks

const char* SerializeTraits<ColorRGBAf>::GetTypeString(const ColorRGBAf*)
{
    return "ColorRGBA";
}
template <class TransferFunction>
void SerializeTraits<ColorRGBAf>::Transfer(ColorRGBAf& data, TransferFunction& transfer)
{
    // ColorRGBAf and ColorRGBA32 share the type name "ColorRGBA", so the size has to tell them
    // apart. This asks for 16 bytes, which a node holding a single 4-byte "rgba" word does not
    // match.
    if (ReadRecordInOnePiece(data, transfer))
        return;
    AddNodeMetaFlag(transfer, kTransferUsingFlowMappingStyle);
    transfer.Transfer(data.r, "r");
    transfer.Transfer(data.g, "g");
    transfer.Transfer(data.b, "b");
    transfer.Transfer(data.a, "a");
}

const char* SerializeTraits<ColorRGBA32>::GetTypeString(const ColorRGBA32*)
{
    return "ColorRGBA";
}
// The word "rgba" is the four bytes in memory order. Readers of the other byte order reverse it
// once more, and the swapped writer reverses it before its own reversal, so the stream holds
// r, g, b, a in this order in either byte order.
template <class TransferFunction>
void SerializeTraits<ColorRGBA32>::Transfer(ColorRGBA32& data, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    UInt32 word = data.GetUInt32();
    // The converting read may find no usable "rgba". It needs its own branch because the shared
    // one below would still reverse and assign the untouched word, turning a default of r, g, b, a
    // into a, b, g, r in a stream of the other byte order.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        TypeConverterFunction converter = nullptr;
        const int found = transfer.BeginField("rgba", CommonString::gLiteral_unsigned_int, &converter, false);
        // No field was opened, so there is no EndField to match; data keeps its colour.
        if (found == SafeReadTransfer::kFieldAbsent)
            return;
        bool read = false;
        // Above zero the stored value can be read as it is. Otherwise a converter may turn another
        // stored type into the word, and without one nothing is read.
        if (found > 0)
        {
            transfer.ReadCurrentValue(&word, sizeof(word));
            read = true;
        }
        else if (converter != nullptr)
            read = converter(&word, transfer) != 0;
        // Closes the field even when nothing was read from it, so that the next field starts from
        // the right node.
        transfer.EndField();
        if (!read)
            return;
        // For stream bytes 01 02 03 04 on a little-endian machine, the swapping read gives the
        // word 0x01020304. Reversed again it is 0x04030201, which lies in memory as 01 02 03 04,
        // with r first.
        if (transfer.ConvertEndianess())
            word = SwapEndianBytes32(word);
        data = ColorRGBA32::FromUInt32(word);
    }
    else
    {
        // The extra reversal cancels the one the writer makes itself. Only the local word is
        // changed, so the colour being written stays as it was.
        if (transfer.IsWriting() && transfer.ConvertEndianess())
            word = SwapEndianBytes32(word);
        transfer.Transfer(word, "rgba", kColor32WordFlags);
        // The generator neither reads nor writes: for it, word only supplies the type of the
        // field.
        if (transfer.IsReading())
        {
            if (transfer.ConvertEndianess())
                word = SwapEndianBytes32(word);
            data = ColorRGBA32::FromUInt32(word);
        }
    }
}

const char* SerializeTraits<BitField>::GetTypeString(const BitField*)
{
    return "BitField";
}
template <class TransferFunction> void SerializeTraits<BitField>::Transfer(BitField& data, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.m_Bits, "m_Bits", kBitFieldBitsFlags);
}

// --- boxes and matrices

const char* SerializeTraits<AABB>::GetTypeString(const AABB*)
{
    return CommonString::gLiteral_AABB;
}
template <class TransferFunction> void SerializeTraits<AABB>::Transfer(AABB& data, TransferFunction& transfer)
{
    float stored[6];
    // Six floats, 24 bytes: the centre's x, y, z and then the extent's. They are assigned through
    // Vector3f, so this does not depend on how AABB lays out its members.
    if (ReadFloatsInOnePiece(transfer, CommonString::gLiteral_AABB, stored, 6))
    {
        data.m_Center = Vector3f(stored[0], stored[1], stored[2]);
        data.m_Extent = Vector3f(stored[3], stored[4], stored[5]);
        return;
    }
    // Reached in a converting read when the box as a whole does not match; each vector then tries
    // its own one-piece read before going down to x, y and z.
    transfer.Transfer(data.m_Center, "m_Center");
    transfer.Transfer(data.m_Extent, "m_Extent");
}

const char* SerializeTraits<Matrix4x4f>::GetTypeString(const Matrix4x4f*)
{
    return "Matrix4x4f";
}
// Row by row: eRC is element (row R, column C), the float at 4 * C + R of the column-major data.
template <class TransferFunction>
void SerializeTraits<Matrix4x4f>::Transfer(Matrix4x4f& data, TransferFunction& transfer)
{
    float* m = data.GetPtr();
    // A separate buffer is needed because the stored order is the transpose of the memory order.
    float stored[16];
    if (ReadFloatsInOnePiece(transfer, "Matrix4x4f", stored, 16))
    {
        // For example, stored[6] is row 1, column 2 (e12) and goes to m[4 * 2 + 1], which is m[9].
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                m[4 * column + row] = stored[4 * row + column];
        return;
    }
    // Rows must stay in the outer loop: backends that follow the stream by position rely on this
    // order, and the one-piece read above assumes it as well.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(m[4 * column + row], kMatrixElementNames[row][column]);
}

// --- curves

template <typename T> const char* SerializeTraits<KeyframeTpl<T>>::GetTypeString(const KeyframeTpl<T>*)
{
    // One name for every value type, so only the size separates a stored key of floats from one of
    // vectors or quaternions in the one-piece read.
    return "Keyframe";
}
template <typename T>
template <class TransferFunction>
void SerializeTraits<KeyframeTpl<T>>::Transfer(KeyframeTpl<T>& data, TransferFunction& transfer)
{
    // With a float time, the fields take 4 + 3 * 4 = 16 bytes for float values, 4 + 3 * 12 = 40
    // for Vector3f and 4 + 3 * 16 = 52 for Quaternionf.
    if (ReadRecordInOnePiece(data, transfer))
        return;
    transfer.Transfer(data.time, "time");
    transfer.Transfer(data.value, "value");
    transfer.Transfer(data.inSlope, "inSlope");
    transfer.Transfer(data.outSlope, "outSlope");
}

namespace
{
// The external-resource form of a key list: while a resource image is active, the stream holds the
// key count and a byte offset into the image, where the keys lie as in memory. That one list is read
// so; then the image is no longer active. A range past the image (reported by the reader) leaves
// no keys.
template <class TransferFunction, class Keys> void ReadKeysFromResourceImage(TransferFunction& transfer, Keys& keys)
{
    using Key = typename Keys::value_type;
    // The keys are filled by memcpy from the image, which is valid only for trivially copyable
    // types.
    static_assert(std::is_trivially_copyable_v<Key>);
    SInt32 count = 0;
    SInt32 offset = 0;
    // Read as bare values without field names, count first. Both are taken from the stream even if
    // the range is refused later, so the curve's next fields start at the right place.
    transfer.TransferBasicData(count);
    transfer.TransferBasicData(offset);
    CachedReader& reader = transfer.GetCachedReader();
    // Cleared first, so each failure below ends with an empty list and not with the curve's former
    // keys.
    keys.clear();
    // A zero or negative count leaves the list empty. For larger ones the width matters:
    // 0x20000000 keys of 16 bytes are 2^33 bytes, which 32 bits would cut down to 0.
    if (count > 0)
    {
        // Both in 64 bits: a stored count cannot wrap the range that is checked.
        const uint64_t bytes = uint64_t(uint32_t(count)) * sizeof(Key);
        // A negative offset becomes the largest size_t, a position no image reaches, so it is
        // refused along with the other ranges past the end.
        const size_t at = offset < 0 ? ~size_t(0) : size_t(offset);
        const void* source = bytes <= SIZE_MAX ? reader.ResourceImageAt(at, size_t(bytes)) : nullptr;
        // The copy runs only if the range was found and the list could be resized. The key bytes
        // are taken as they are, with no reversal, in the swapped reader too.
        if (source != nullptr && keys.resize_uninitialized(size_t(count)))
            std::memcpy(static_cast<void*>(keys.data()), source, size_t(bytes));
    }
    // Done on every path, also after an empty or refused list; otherwise the next curve would take
    // its key count and offset from a stream that holds ordinary keys.
    reader.SetActiveResourceImage(nullptr);
}
} // namespace

template <typename T> const char* SerializeTraits<AnimationCurveTpl<T>>::GetTypeString(const AnimationCurveTpl<T>*)
{
    return "AnimationCurve";
}
template <typename T>
template <class TransferFunction>
void SerializeTraits<AnimationCurveTpl<T>>::Transfer(AnimationCurveTpl<T>& data, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Only the two plain stream readers can meet the external form, and ReadKeysFromResourceImage
    // is compiled for them alone.
    if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer> ||
                  std::is_same_v<TransferFunction, StreamReadSwappedTransfer>)
    {
        if (transfer.GetCachedReader().GetActiveResourceImage() != nullptr)
            ReadKeysFromResourceImage(transfer, data.GetKeys());
        else
            transfer.Transfer(data.GetKeys(), "m_Curve", kCurveFieldFlags);
    }
    else
        transfer.Transfer(data.GetKeys(), "m_Curve", kCurveFieldFlags);
    // The locals start with the curve's present values: a writer stores them, and a read that
    // finds no such field sets the same values again.
    SInt32 preInfinity = data.GetPreInfinity();
    SInt32 postInfinity = data.GetPostInfinity();
    transfer.Transfer(preInfinity, "m_PreInfinity", kCurveFieldFlags);
    transfer.Transfer(postInfinity, "m_PostInfinity", kCurveFieldFlags);
    // Held back from writing and generating, which must leave the curve and its cache alone.
    if (transfer.IsReading())
    {
        data.SetPreInfinity(preInfinity);
        data.SetPostInfinity(postInfinity);
        // The keys were assigned directly: the cached segments belong to the old ones.
        data.InvalidateCache();
    }
}

// --- spherical harmonics

// One blank pads the one-digit indices to two characters.
const char* const kSphericalHarmonicsNames[SphericalHarmonicsL2::kFloats] = {
    "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
    "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
    "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};

const char* SerializeTraits<SphericalHarmonicsL2>::GetTypeString(const SphericalHarmonicsL2*)
{
    return "SphericalHarmonicsL2";
}
template <class TransferFunction>
void SerializeTraits<SphericalHarmonicsL2>::Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
{
    // Reads straight into data.sh, with no copy in between: the coefficients already are a float
    // array in stored order. 27 floats make 108 bytes.
    if (ReadFloatsInOnePiece(transfer, "SphericalHarmonicsL2", data.sh, SphericalHarmonicsL2::kFloats))
        return;
    for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
        transfer.Transfer(data.sh[i], kSphericalHarmonicsNames[i]);
}

// --- gradients

const char* SerializeTraits<Gradient>::GetTypeString(const Gradient*)
{
    return "GradientNEW";
}
template <class TransferFunction> void SerializeTraits<Gradient>::Transfer(Gradient& data, TransferFunction& transfer)
{
    // Stored as three blocks, all keys, then all colour times, then all alpha times, and not key
    // by key. All slots are transferred whatever the key counts say, so the number of fields is
    // fixed.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(data.m_Keys[i], kGradientKeyNames[i], kGradientFieldFlags);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(data.m_ColorTimes[i], kGradientColorTimeNames[i], kGradientFieldFlags);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(data.m_AlphaTimes[i], kGradientAlphaTimeNames[i], kGradientFieldFlags);
    transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys", kGradientFieldFlags);
    transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys", kGradientFieldFlags);
    // In a generated tree this flags m_NumAlphaKeys, the last child. It must therefore stay behind
    // the final field, and a field added later belongs above it.
    transfer.Align();
    // Comes last because the repair works on the gradient as a whole, once times and counts have
    // all been read.
    if (transfer.IsReading())
        data.RepairAfterRead();
}

// --- 128-bit hashes

const char* const kHash128ByteNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                           "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                           "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                           "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};

const char* SerializeTraits<Hash128>::GetTypeString(const Hash128*)
{
    return "Hash128";
}
// Each byte is a field of its own, so a generated tree holds 16 named children, and a converting
// read looks them up one at a time.
template <class TransferFunction> void SerializeTraits<Hash128>::Transfer(Hash128& data, TransferFunction& transfer)
{
    // Bytes in memory order: the same 16 bytes in either byte order.
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(data.hashData.bytes[i], kHash128ByteNames[i]);
}

// The Transfer bodies are templates defined in this source file, so other files can link only
// against what is instantiated here. A new value type needs its own line.
INSTANTIATE_TRAITS_TRANSFER(Vector2f)
INSTANTIATE_TRAITS_TRANSFER(Vector3f)
INSTANTIATE_TRAITS_TRANSFER(Vector4f)
INSTANTIATE_TRAITS_TRANSFER(Quaternionf)
INSTANTIATE_TRAITS_TRANSFER(Rectf)
INSTANTIATE_TRAITS_TRANSFER(ColorRGBAf)
INSTANTIATE_TRAITS_TRANSFER(ColorRGBA32)
INSTANTIATE_TRAITS_TRANSFER(BitField)
INSTANTIATE_TRAITS_TRANSFER(AABB)
INSTANTIATE_TRAITS_TRANSFER(Matrix4x4f)
INSTANTIATE_TRAITS_TRANSFER(SphericalHarmonicsL2)
INSTANTIATE_TRAITS_TRANSFER(Hash128)
INSTANTIATE_TRAITS_TRANSFER(Keyframe)
INSTANTIATE_TRAITS_TRANSFER(KeyframeVec3)
INSTANTIATE_TRAITS_TRANSFER(KeyframeQuat)
INSTANTIATE_TRAITS_TRANSFER(AnimationCurve)
INSTANTIATE_TRAITS_TRANSFER(AnimationCurveVec3)
INSTANTIATE_TRAITS_TRANSFER(AnimationCurveQuat)
template struct SerializeTraits<Keyframe>;
// Keyframes and curves are templates themselves, so their GetTypeString has to be instantiated
// too, which these class instantiations do. They do not cover the member template Transfer, so the
// macro lines above are needed as well.
template struct SerializeTraits<KeyframeVec3>;
template struct SerializeTraits<KeyframeQuat>;
template struct SerializeTraits<AnimationCurve>;
template struct SerializeTraits<AnimationCurveVec3>;
template struct SerializeTraits<AnimationCurveQuat>;
INSTANTIATE_TRAITS_TRANSFER(Gradient)

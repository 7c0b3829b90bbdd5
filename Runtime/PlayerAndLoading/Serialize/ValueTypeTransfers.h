#pragma once
// The transfers of the engine's value records (math types, colours, masks, curves, gradients).
// Those records live below this target and cannot carry Transfer members, so their SerializeTraits
// are specialised here. Each Transfer is defined once in ValueTypeTransfers.cpp and instantiated
// there for every backend; including this header costs no template bodies.
//
// Type names and forms:
//   Vector2f, Vector3f, Vector4f, Quaternionf   "x", "y"(, "z"(, "w")) floats; node flag 0x200000
//   Rectf (version 2)                           "x", "y", "width", "height"
//   ColorRGBAf as "ColorRGBA" (version 1)       "r", "g", "b", "a" floats; node flag 0x200000
//   ColorRGBA32 as "ColorRGBA" (version 2)      "rgba" ("unsigned int", meta flag 1): the four bytes
//                                               stay in r, g, b, a order in either byte order
//   BitField (version 2)                        "m_Bits" ("unsigned int", meta flags 0x400001)
//   AABB                                        "m_Center", "m_Extent" (Vector3f)
//   Matrix4x4f                                  "e00", "e01", ..., "e33", row by row
//   SphericalHarmonicsL2                        "sh[ 0]" .. "sh[26]" floats, channel-major
//   Keyframe (of float, Vector3f, Quaternionf)  "time", "value", "inSlope", "outSlope"
//   AnimationCurve (and its Vector3f and        version 2: "m_Curve" (vector of Keyframe),
//   Quaternionf kinds)                          "m_PreInfinity", "m_PostInfinity" ("int"), each
//                                               with meta flag 1
//   Gradient as "GradientNEW"                   "key0".."key7" (ColorRGBA version 2), "ctime0"..
//                                               "ctime7", "atime0".."atime7" ("UInt16"),
//                                               "m_NumColorKeys", "m_NumAlphaKeys" ("UInt8"),
//                                               aligned after; meta flag 1 on every field
//   Hash128                                     "bytes[0]" .. "bytes[15]" ("UInt8"), in memory order

#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

#include <cstddef>

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Quaternionf;
struct Rectf;
struct ColorRGBAf;
struct ColorRGBA32;
struct BitField;
class AABB;
class Matrix4x4f;
struct SphericalHarmonicsL2;
class Gradient;
struct Hash128;
template <typename T> struct KeyframeTpl;
template <typename T> class AnimationCurveTpl;

// Meta flag of the vector and float-colour nodes (written on one line in text forms).
inline constexpr UInt32 kTransferUsingFlowMappingStyle = 0x200000;

#define ORVEX_VALUE_SERIALIZE_TRAITS(TYPE, MIN_STREAM_SIZE)                                        \
    template <> struct SerializeTraits<TYPE> : SerializeTraitsBase<TYPE>                           \
    {                                                                                              \
        static constexpr size_t kMinStreamSize = MIN_STREAM_SIZE;                                  \
        static constexpr bool MightContainPPtr() { return false; }                                 \
        static const char* GetTypeString(const TYPE* = nullptr);                                   \
        template <class TransferFunction> static void Transfer(TYPE& data, TransferFunction& transfer); \
    };

ORVEX_VALUE_SERIALIZE_TRAITS(Vector2f, 8)
ORVEX_VALUE_SERIALIZE_TRAITS(Vector3f, 12)
ORVEX_VALUE_SERIALIZE_TRAITS(Vector4f, 16)
ORVEX_VALUE_SERIALIZE_TRAITS(Quaternionf, 16)
ORVEX_VALUE_SERIALIZE_TRAITS(Rectf, 16)
ORVEX_VALUE_SERIALIZE_TRAITS(ColorRGBAf, 16)
ORVEX_VALUE_SERIALIZE_TRAITS(ColorRGBA32, 4)
ORVEX_VALUE_SERIALIZE_TRAITS(BitField, 4)
ORVEX_VALUE_SERIALIZE_TRAITS(AABB, 24)
ORVEX_VALUE_SERIALIZE_TRAITS(Matrix4x4f, 64)
ORVEX_VALUE_SERIALIZE_TRAITS(SphericalHarmonicsL2, 108)
ORVEX_VALUE_SERIALIZE_TRAITS(Gradient, 68)
ORVEX_VALUE_SERIALIZE_TRAITS(Hash128, 16)

#undef ORVEX_VALUE_SERIALIZE_TRAITS

// Checked against the records' layouts in ValueTypeTransfers.cpp.
template <> inline constexpr bool kIsPlainFloatRecord<Vector2f> = true;
template <> inline constexpr bool kIsPlainFloatRecord<Vector3f> = true;
template <> inline constexpr bool kIsPlainFloatRecord<Vector4f> = true;
template <> inline constexpr bool kIsPlainFloatRecord<Quaternionf> = true;
template <> inline constexpr bool kIsPlainFloatRecord<ColorRGBAf> = true;

// Keys and curves of float, Vector3f and Quaternionf values (instantiated for those three).
template <typename T> struct SerializeTraits<KeyframeTpl<T>> : SerializeTraitsBase<KeyframeTpl<T>>
{
    static constexpr size_t kMinStreamSize = 4 + 3 * SerializeTraits<T>::kMinStreamSize;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const KeyframeTpl<T>* = nullptr);
    template <class TransferFunction> static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer);
};
template <typename T> struct SerializeTraits<AnimationCurveTpl<T>> : SerializeTraitsBase<AnimationCurveTpl<T>>
{
    static constexpr size_t kMinStreamSize = 12; // key count, pre- and post-infinity
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const AnimationCurveTpl<T>* = nullptr);
    template <class TransferFunction> static void Transfer(AnimationCurveTpl<T>& data, TransferFunction& transfer);
};

/*
 * Declares plain records that nest into one tree. The muscle constant links a clip, and the clip
 * holds its three sample stores by value and links its binding table. Poses, transforms and loop
 * settings sit beside that link, so they can be read without touching the samples. Every record
 * except the pose mask carries a type string and a Transfer template, and variable-length data
 * sits in blob arrays rather than inside the records.
 */
#pragma once
// The compiled, relocatable form of an animation clip that the animator evaluates: sample data,
// value bindings, start transforms, speeds, the time range and the loop and root settings.

#include "Runtime/AnimationData/Mecanim/BlobTypes.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"

namespace mecanim
{
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;
    static const char* GetTypeString() { return "ValueConstant"; }
    // Only declared here, so each transfer type in use needs an instantiation the linker can find.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// count fresh entries (ID 0, type ID 0, kind 10, slot 0) at the given alignment; null for 0 or
// when the allocator has no room.
ValueConstant* CreateValueConstantArray(uint32_t count, size_t alignment, memory::Allocator& allocator);

struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;
    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct StreamedClip
{
    BlobArray<uint32_t> data;
    uint32_t curveCount = 0;
    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    BlobArray<float> m_SampleArray;
    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ConstantClip
{
    BlobArray<float> data;
    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The three stores are embedded while the binding table is a link, so a default clip has the
// stores but still needs a table attached.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    float4 m_HintT;
    float m_HintWeightT = 0;
    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HandPose
{
    xform m_GrabX;
    // Five fingers with four muscles each give 20, the count CurveIDs.cpp generates per hand. The
    // braces value-initialise the floats, which have no initialiser of their own.
    staticvector<float, 20> m_DoFArray{};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;
    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    staticvector<HumanGoal, 4> m_GoalArray;
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    // One value per body muscle, the same 52 that CurveIDs.cpp names; finger values live in the
    // two hand poses.
    staticvector<float, 52> m_DoFArray{};
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Which elements of a human pose take part, as one 64-bit set: bit i of word0 for i < 32, bit
// i - 32 of word1 otherwise (root, muscles, goals, hands in the pose's numbering).
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    // The index must be below 64, because a shift by 32 or more bits is undefined. For example, i
    // = 40 reads bit 8 of word1.
    bool test(uint32_t i) const { return ((i < 32 ? word0 >> i : word1 >> (i - 32)) & 1u) != 0; }
    void set(uint32_t i, bool on)
    {
        uint32_t& word = i < 32 ? word0 : word1;
        // Masking with 31 gives the same bit as the i - 32 in test: 40 & 31 is 8. The unsigned 1
        // keeps bit 31 a valid shift.
        const uint32_t bit = 1u << (i & 31u);
        word = on ? (word | bit) : (word & ~bit);
    }
};

struct ClipMuscleConstant
{
    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    // The default range runs from 0 to 1, so an unfilled constant has a non-zero length.
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    // One entry per human curve slot, sized by the constant that also sizes the curve name table;
    // changing that count changes this record's layout.
    staticvector<int32_t, kMuscleCurveCount> m_IndexArray;
    BlobArray<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    // The one flag here that starts out true; code that fills a constant by hand must clear it
    // explicitly.
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace mecanim

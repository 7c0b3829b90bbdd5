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
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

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
    staticvector<float, 52> m_DoFArray{};
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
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
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    staticvector<int32_t, kMuscleCurveCount> m_IndexArray;
    BlobArray<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace mecanim

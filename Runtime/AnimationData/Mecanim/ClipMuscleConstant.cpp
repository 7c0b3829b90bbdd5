#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <type_traits>

namespace mecanim
{
ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

ValueConstant* CreateValueConstantArray(uint32_t count, size_t alignment, memory::Allocator& allocator)
{
    if (count == 0 || size_t(count) > SIZE_MAX / sizeof(ValueConstant))
        return nullptr;
    void* p = allocator.Allocate(count * sizeof(ValueConstant), alignment);
    if (p == nullptr)
        return nullptr;
    ValueConstant* entries = static_cast<ValueConstant*>(p);
    for (uint32_t i = 0; i < count; ++i)
        new (entries + i) ValueConstant();
    return entries;
}

template <class TransferFunction> void ValueConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_TypeID, "m_TypeID");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Index, "m_Index");
}

template <class TransferFunction> void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ValueArray, "m_ValueArray");
}

template <class TransferFunction> void ValueDelta::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Stop, "m_Stop");
}

template <class TransferFunction> void StreamedClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(data, "data");
    transfer.Transfer(curveCount, "curveCount");
}

template <class TransferFunction> void DenseClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_BeginTime, "m_BeginTime");
    transfer.Transfer(m_SampleArray, "m_SampleArray");
}

template <class TransferFunction> void ConstantClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(data, "data");
}

template <class TransferFunction> void Clip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(m_DenseClip, "m_DenseClip");
    transfer.Transfer(m_ConstantClip, "m_ConstantClip");
    transfer.Transfer(m_Binding, "m_Binding");
}

template <class TransferFunction> void HumanGoal::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_WeightT, "m_WeightT");
    transfer.Transfer(m_WeightR, "m_WeightR");
    transfer.Transfer(m_HintT, "m_HintT");
    transfer.Transfer(m_HintWeightT, "m_HintWeightT");
}

template <class TransferFunction> void HandPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    transfer.Transfer(m_DoFArray, "m_DoFArray");
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}

template <class TransferFunction> void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
    transfer.Transfer(m_GoalArray, "m_GoalArray");
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    transfer.Transfer(m_DoFArray, "m_DoFArray");
}

template <class TransferFunction> void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
    transfer.Transfer(m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    transfer.Transfer(m_IndexArray, "m_IndexArray");
    transfer.Transfer(m_ValueArrayDelta, "m_ValueArrayDelta");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
    // Version 1 had no loop-time flag: loop blending implied looping.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionAtMost(1))
            m_LoopTime = m_LoopBlend;
#endif
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    transfer.Align();
}

INSTANTIATE_TEMPLATE_TRANSFER(ValueConstant)
INSTANTIATE_TEMPLATE_TRANSFER(ValueArrayConstant)
INSTANTIATE_TEMPLATE_TRANSFER(ValueDelta)
INSTANTIATE_TEMPLATE_TRANSFER(StreamedClip)
INSTANTIATE_TEMPLATE_TRANSFER(DenseClip)
INSTANTIATE_TEMPLATE_TRANSFER(ConstantClip)
INSTANTIATE_TEMPLATE_TRANSFER(Clip)
INSTANTIATE_TEMPLATE_TRANSFER(HumanGoal)
INSTANTIATE_TEMPLATE_TRANSFER(HandPose)
INSTANTIATE_TEMPLATE_TRANSFER(HumanPose)
INSTANTIATE_TEMPLATE_TRANSFER(ClipMuscleConstant)
} // namespace mecanim

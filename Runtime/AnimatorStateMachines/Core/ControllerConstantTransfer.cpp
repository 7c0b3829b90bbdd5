// The stored form of the controller constant's records: one visit per record for every backend.
// Readers place each record and array in the allocator of the current blob scope.

#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <type_traits>

namespace mecanim
{
namespace
{
// One of the two per-motion-set arrays of a state, which share one count in memory: each read
// takes fresh storage and sets the shared count.
template <class T> class SharedCountArray
{
public:
    using value_type = T;
    // Both members are references into the owning state, so the wrapper holds no data of its own.
    // Two wrappers built over different arrays and the same count see each other's change to that
    // count.
    SharedCountArray(OffsetPtr<T>& data, uint32_t& count) : m_Data(data), m_Count(count) {}

    // A null array reports zero elements whatever the shared count says, so a count set through
    // the sibling array cannot make a walk start from a null pointer.
    size_t size() const { return m_Data.IsNull() ? 0 : m_Count; }
    T* data() const { return m_Data.Get(); }
    T* begin() const { return data(); }
    T* end() const { return data() + size(); }
    T& operator[](size_t i) const { return data()[i]; }

    // The value argument is ignored, and new elements are as Construct leaves them. The pointer
    // and count are cleared before allocating, so each way out leaves either a full array or an
    // empty one, not a stale mix. A count of zero succeeds with a null array.
    bool resize_initialized(size_t count, const T&)
    {
        m_Data.Set(nullptr);
        m_Count = 0;
        if (count == 0)
            return true;
        memory::Allocator* allocator = BlobAllocatorScope::Current();
        // A missing allocator, a count that does not fit the 32-bit field and a failed allocation
        // all come out as null, so one branch handles the three.
        T* first = allocator != nullptr && count <= UINT32_MAX ? allocator->template Construct<T>(count) : nullptr;
        if (first == nullptr)
        {
            // The failure is recorded on the scope as well as returned, so it outlives this call
            // and can be seen once the whole constant has been read.
            BlobAllocatorScope::MarkFailed();
            return false;
        }
        m_Data.Set(first);
        m_Count = uint32_t(count);
        return true;
    }

private:
    OffsetPtr<T>& m_Data;
    uint32_t& m_Count;
};

// The macro has to guard the type's name, not just the result, because a build without that
// backend may not declare it. A false answer drops the version upgrades below at compile time.
template <class TransferFunction> constexpr bool IsSafeReader()
{
#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
    return std::is_same_v<TransferFunction, SafeReadTransfer>;
#else
    return false;
#endif
}

// Picks out the backends that fill a constant: the versioned reader and the two stream readers,
// native and byte-swapped. For the other backends the array check in StateConstant is not compiled
// in.
template <class TransferFunction> constexpr bool IsConstantReader()
{
    return IsSafeReader<TransferFunction>() || std::is_same_v<TransferFunction, StreamReadTransfer> ||
           std::is_same_v<TransferFunction, StreamReadSwappedTransfer>;
}
} // namespace
} // namespace mecanim

// Lets the backends handle the wrapper as an ordinary sequence, which is why it offers value_type,
// size, begin, end and resize_initialized.
template <class T>
struct SerializeTraits<mecanim::SharedCountArray<T>> : SerializeTraitsForSequence<mecanim::SharedCountArray<T>>
{
};

// LayerConstant passes its m_BodyMask to the transfer, so this specialization has to be declared
// before the instantiations at the end, where it is first needed.
template <> struct SerializeTraits<mecanim::HumanPoseMask> : SerializeTraitsBase<mecanim::HumanPoseMask>
{
    // Has to stay in step with the fields transferred below: a word added there changes the least
    // size a stored mask can have.
    static constexpr size_t kMinStreamSize = 8;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const mecanim::HumanPoseMask* = nullptr) { return "HumanPoseMask"; }
    template <class TransferFunction> static void Transfer(mecanim::HumanPoseMask& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.word0, "word0");
        transfer.Transfer(data.word1, "word1");
    }
};

namespace mecanim
{
// The order of calls here and in the other records is the stored layout for a stream. Swapping two
// lines makes a stream reader put one field's bytes into another.
template <class TransferFunction> void ValueArray::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_BoolValues, "m_BoolValues");
    // A run of bools can end at an odd offset, so the stream is brought back to a boundary before
    // the ints.
    transfer.Align();
    transfer.Transfer(m_IntValues, "m_IntValues");
    transfer.Transfer(m_FloatValues, "m_FloatValues");
    transfer.Transfer(m_PositionValues, "m_PositionValues");
    transfer.Transfer(m_QuaternionValues, "m_QuaternionValues");
    transfer.Transfer(m_ScaleValues, "m_ScaleValues");
}

template <class TransferFunction> void SkeletonMaskElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PathHash, "m_PathHash");
    transfer.Transfer(m_Weight, "m_Weight");
}

template <class TransferFunction> void SkeletonMask::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Data, "m_Data");
}

template <class TransferFunction> void LayerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    transfer.Transfer(m_BodyMask, "m_BodyMask");
    transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(m_Binding, "m_Binding");
    // The cast is part of the stored name. A reader that matches fields by name finds this one by
    // that exact text, so it must not be tidied to the member's name.
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    // Closes the run of two flags above. They are packed side by side with no alignment between
    // them.
    transfer.Align();
}

// Layers refer to their state machine by index, so layers that share a machine store it once.
template <class TransferFunction> void ControllerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LayerArray, "m_LayerArray");
    transfer.Transfer(m_StateMachineArray, "m_StateMachineArray");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_DefaultValues, "m_DefaultValues");
}

template <class TransferFunction> void ConditionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_EventID, "m_EventID");
    transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
}

// The flags form two runs, each closed by its own Align: m_HasExitTime alone, then
// m_OrderedInterruption with m_CanTransitionToSelf. Without the first Align, m_InterruptionSource
// would be read from the byte right after the lone flag.
template <class TransferFunction> void TransitionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionConstantArray, "m_ConditionConstantArray");
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_UserID, "m_UserID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
    transfer.Transfer(m_HasExitTime, "m_HasExitTime");
    transfer.Align();
    transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
    transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    transfer.Align();
}

template <class TransferFunction> void LeafInfoConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_IDArray, "m_IDArray");
    transfer.Transfer(m_IndexOffset, "m_IndexOffset");
}

// The index array and the leaf array are stored as two sequences but share m_BlendTreeCount in
// memory. The indices are read first, their length is put aside, and reading the leaves then sets
// the count anew. With 3 stored indices and 2 stored leaves, indexCount is 3 and the count ends at
// 2, so the read is marked as failed.
template <class TransferFunction> void StateConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_TransitionConstantArray, "m_TransitionConstantArray");
    // Has to be a local copy, since the leaf array's read overwrites the shared count.
    uint32_t indexCount = 0;
    {
        SharedCountArray<int32_t> indices(m_BlendTreeConstantIndexArray, m_BlendTreeCount);
        transfer.Transfer(indices, "m_BlendTreeConstantIndexArray");
        indexCount = uint32_t(indices.size());
    }
    {
        SharedCountArray<LeafInfoConstant> leaves(m_LeafInfoArray, m_BlendTreeCount);
        transfer.Transfer(leaves, "m_LeafInfoArray");
    }
    // Two empty arrays pass: both lengths are 0 and both pointers null. An index array that could
    // not be allocated reports 0 and so differs from a leaf array that was read.
    if constexpr (IsConstantReader<TransferFunction>())
    {
        // The shared count is the leaf array's: an index array of another length would be read
        // past its end.
        if (indexCount != m_BlendTreeCount || m_BlendTreeConstantIndexArray.IsNull() != m_LeafInfoArray.IsNull())
            BlobAllocatorScope::MarkFailed();
    }
    transfer.Transfer(m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    // Comes after the transfers, because reading m_CycleOffset would otherwise put the stored
    // value back. States of version 1 thus play without an offset, whatever they hold in that
    // field.
    if constexpr (IsSafeReader<TransferFunction>())
    {
        if (transfer.IsVersionAtMost(1))
            m_CycleOffset = 0;
    }
}

template <class TransferFunction> void SelectorTransitionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Destination, "m_Destination");
    transfer.Transfer(m_ConditionConstantArray, "m_ConditionConstantArray");
}

// The Align after the single flag lets the next selector state in the array start on a boundary.
template <class TransferFunction> void SelectorStateConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_TransitionConstantArray, "m_TransitionConstantArray");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_IsEntry, "m_IsEntry");
    transfer.Align();
}

template <class TransferFunction> void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateConstantArray, "m_StateConstantArray");
    transfer.Transfer(m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray");
    transfer.Transfer(m_SelectorStateConstantArray, "m_SelectorStateConstantArray");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
}

template <class TransferFunction> void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
}

template <class TransferFunction> void MotionNeighborList::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NeighborArray, "m_NeighborArray");
}

template <class TransferFunction> void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ChildPositionArray, "m_ChildPositionArray");
    transfer.Transfer(m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
    transfer.Transfer(m_ChildPairVectorArray, "m_ChildPairVectorArray");
    transfer.Transfer(m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
    transfer.Transfer(m_ChildNeighborListArray, "m_ChildNeighborListArray");
}

template <class TransferFunction> void BlendDirectDataConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray");
    transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
    transfer.Align();
}

// The 1D, 2D and direct blend data are all visited whatever m_BlendType says, so the layout does
// not depend on the node's type.
template <class TransferFunction> void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
    transfer.Transfer(m_ChildIndices, "m_ChildIndices");
    transfer.Transfer(m_Blend1dData, "m_Blend1dData");
    transfer.Transfer(m_Blend2dData, "m_Blend2dData");
    transfer.Transfer(m_BlendDirectData, "m_BlendDirectData");
    transfer.Transfer(m_ClipID, "m_ClipID");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    if constexpr (IsSafeReader<TransferFunction>())
    {
        // Older nodes kept the 1D thresholds in the node itself.
        if (transfer.IsVersionAtMost(1))
        {
            // Reading by the new name may have left no 1D record, so one is built in the same blob
            // as the rest of the constant, and the old node-level array is read into it. With no
            // allocator, or with a failed Construct, the pointer stays null and the scope is
            // marked.
            memory::Allocator* allocator = BlobAllocatorScope::Current();
            if (m_Blend1dData.IsNull() && allocator != nullptr)
                m_Blend1dData.Set(allocator->Construct<Blend1dDataConstant>());
            if (m_Blend1dData.IsNull())
                BlobAllocatorScope::MarkFailed();
            else
                transfer.Transfer(m_Blend1dData->m_ChildThresholdArray, "m_ChildThresholdArray");
        }
    }
}

template <class TransferFunction> void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NodeArray, "m_NodeArray");
}

// The Transfer bodies are templates defined in this source file, so other units can link only to
// what is instantiated here. A new record needs its own line.
INSTANTIATE_TEMPLATE_TRANSFER(ValueArray)
INSTANTIATE_TEMPLATE_TRANSFER(SkeletonMaskElement)
INSTANTIATE_TEMPLATE_TRANSFER(SkeletonMask)
INSTANTIATE_TEMPLATE_TRANSFER(LayerConstant)
INSTANTIATE_TEMPLATE_TRANSFER(ControllerConstant)
INSTANTIATE_TEMPLATE_TRANSFER(ConditionConstant)
INSTANTIATE_TEMPLATE_TRANSFER(TransitionConstant)
INSTANTIATE_TEMPLATE_TRANSFER(LeafInfoConstant)
INSTANTIATE_TEMPLATE_TRANSFER(StateConstant)
INSTANTIATE_TEMPLATE_TRANSFER(SelectorTransitionConstant)
INSTANTIATE_TEMPLATE_TRANSFER(SelectorStateConstant)
INSTANTIATE_TEMPLATE_TRANSFER(StateMachineConstant)
INSTANTIATE_TEMPLATE_TRANSFER(Blend1dDataConstant)
INSTANTIATE_TEMPLATE_TRANSFER(MotionNeighborList)
INSTANTIATE_TEMPLATE_TRANSFER(Blend2dDataConstant)
INSTANTIATE_TEMPLATE_TRANSFER(BlendDirectDataConstant)
INSTANTIATE_TEMPLATE_TRANSFER(BlendTreeNodeConstant)
INSTANTIATE_TEMPLATE_TRANSFER(BlendTreeConstant)
} // namespace mecanim

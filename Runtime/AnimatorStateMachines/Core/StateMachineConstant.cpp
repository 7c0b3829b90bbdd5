/*
 * Splits encoded transition destinations into a kind and an index, builds the encoded form for
 * selectors, and looks up states by ID.
 */
#include "Runtime/AnimatorStateMachines/Core/StateMachineConstant.h"

namespace mecanim
{
Destination DecodeDestination(uint32_t destination)
{
    // Tested first, since this value also lies above 30000 and would pass for a selector. 30002
    // decodes to selector 2.
    if (destination == kDestinationNone)
        return {DestinationKind::kNone, 0};
    if (destination < kSelectorStateEncoder)
        return {DestinationKind::kState, destination};
    return {DestinationKind::kSelector, destination - kSelectorStateEncoder};
}

uint32_t EncodeSelectorDestination(uint32_t selectorIndex)
{
    return kSelectorStateEncoder + selectorIndex;
}

int32_t FindStateIndex(const BlobArray<OffsetPtr<StateConstant>>& states, uint32_t id)
{
    const uint32_t count = states.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        const StateConstant* state = states[i].Get();
        if (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id)
            return int32_t(i);
    }
    return -1;
}
} // namespace mecanim

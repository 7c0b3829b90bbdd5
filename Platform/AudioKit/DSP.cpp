/*
 * Edits the mix graph and forwards control calls to a unit's callbacks. Each connection is one
 * heap object listed both in the inputs of the unit that pulls and in the outputs of the unit
 * pulled; Connect and Disconnect keep the two lists in step. Public calls that touch changeable
 * state take the system's lock, then leave graph work to Connect, DisconnectAll and Remove, which
 * expect it to be held. The lock is recursive, so a callback run under it may call the kit again
 * on the same thread.
 */
#include "Platform/AudioKit/DSP.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/Internal/KitCall.h"
#include "Platform/AudioKit/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
using Lock = std::lock_guard<std::recursive_mutex>;

RESULT DSPConnection::setMix(float level)
{
    // NaN or infinity would spread through every sum this level scales. Negative levels and levels
    // above 1 are accepted.
    if (!std::isfinite(level))
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Output->m_System->m_Lock);
    m_Mix = level;
    return RESULT_OK;
}

RESULT DSPConnection::getMix(float* level)
{
    if (level == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_Output->m_System->m_Lock);
    *level = m_Mix;
    return RESULT_OK;
}

// Takes no lock: Connect sets both ends before it hands the connection out, and nothing here
// changes them afterwards.
RESULT DSPConnection::getInputUnit(DSP** unit)
{
    if (unit == nullptr)
        return RESULT_INVALID_PARAMETER;
    *unit = m_Input;
    return RESULT_OK;
}

RESULT DSPConnection::getOutputUnit(DSP** unit)
{
    if (unit == nullptr)
        return RESULT_INVALID_PARAMETER;
    *unit = m_Output;
    return RESULT_OK;
}

// Searches depth first through everything this unit pulls, directly or through other units. The
// recursion ends because Connect refuses loops; a unit reached by two paths is simply searched
// twice.
bool DSP::Pulls(const DSP* unit) const
{
    for (const DSPConnection* connection : m_Inputs)
        if (connection->m_Input == unit || connection->m_Input->Pulls(unit))
            return true;
    return false;
}

// Works from the connection's own two ends, not from this unit, so either side can call it. The
// order of the remaining connections is kept.
void DSP::Disconnect(DSPConnection* connection)
{
    auto& inputs = connection->m_Output->m_Inputs;
    inputs.erase(std::remove(inputs.begin(), inputs.end(), connection), inputs.end());
    auto& outputs = connection->m_Input->m_Outputs;
    outputs.erase(std::remove(outputs.begin(), outputs.end(), connection), outputs.end());
    // Freed only once both lists have dropped it; pointers to it that a caller still holds are
    // dead from here on.
    Internal::KitDelete(connection, MEMORY_NORMAL);
}

RESULT DSP::release()
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("DSP::release", "%.32s", m_Description.name);
    // The group's own unit and the root live as long as their owners.
    if (m_Group != nullptr || this == m_System->m_Root)
        return RESULT_INVALID_PARAMETER;
    // The guard holds the system's mutex, not a member of this unit, so it can still unlock after
    // the unit is gone.
    m_System->FreeUnit(this);
    return RESULT_OK;
}

RESULT DSP::addInput(DSP* input, DSPConnection** connection)
{
    // Cleared first, so a refused call leaves the caller with null instead of an old pointer.
    if (connection != nullptr)
        *connection = nullptr;
    Lock lock(m_System->m_Lock);
    // The log line comes before Connect's null check, so a null input needs its own empty name
    // here.
    ORVEX_KIT_ENTER("DSP::addInput", "%.32s %.32s", m_Description.name, input != nullptr ? input->m_Description.name : "");
    return Connect(input, connection);
}

RESULT DSP::Connect(DSP* input, DSPConnection** connection)
{
    // Pulls looks only below a unit, so joining a unit to itself needs its own test. With A
    // pulling B and B pulling C, C.addInput(A) is refused because A already pulls C. Adding the
    // same input twice is allowed and makes two connections.
    if (input == nullptr || input == this || input->m_System != m_System || input->Pulls(this))
        return RESULT_INVALID_PARAMETER;
    // Allocated before either list changes, so running out of memory leaves the graph as it was.
    DSPConnection* made = Internal::KitNew<DSPConnection>(MEMORY_NORMAL);
    if (made == nullptr)
        return RESULT_NOT_ENOUGH_MEMORY;
    made->m_Input = input;
    made->m_Output = this;
    m_Inputs.push_back(made);
    input->m_Outputs.push_back(made);
    if (connection != nullptr)
        *connection = made;
    return RESULT_OK;
}

RESULT DSP::disconnectFrom(DSP* unit)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::disconnectFrom");
    if (unit == nullptr)
        return RESULT_INVALID_PARAMETER;
    // Walks backwards because Disconnect erases from this list, which shifts only the entries
    // after i. With inputs A, B, A and unit A, indices 2 and 0 go and B stays.
    for (size_t i = m_Inputs.size(); i-- > 0;)
        if (m_Inputs[i]->m_Input == unit)
            Disconnect(m_Inputs[i]);
    for (size_t i = m_Outputs.size(); i-- > 0;)
        if (m_Outputs[i]->m_Output == unit)
            Disconnect(m_Outputs[i]);
    // Also the answer when the two units were not connected at all.
    return RESULT_OK;
}

RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("DSP::disconnectAll", "%d %d", int(inputs), int(outputs));
    DisconnectAll(inputs, outputs);
    return RESULT_OK;
}

// Disconnect shrinks the list on each pass, which ends the loop. Nothing is rejoined here; that is
// Remove's work.
void DSP::DisconnectAll(bool inputs, bool outputs)
{
    while (inputs && !m_Inputs.empty())
        Disconnect(m_Inputs.back());
    while (outputs && !m_Outputs.empty())
        Disconnect(m_Outputs.back());
}

RESULT DSP::remove()
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("DSP::remove");
    if (m_Group != nullptr)
        return RESULT_INVALID_PARAMETER;
    Remove();
    return RESULT_OK;
}

void DSP::Remove()
{
    // What must be remembered of an output connection, since DisconnectAll frees the connection
    // itself.
    struct Link
    {
        DSP* unit;
        float mix;
    };
    Internal::KitVector<DSP*> inputs;
    for (DSPConnection* connection : m_Inputs)
        inputs.push_back(connection->m_Input);
    Internal::KitVector<Link> outputs;
    for (DSPConnection* connection : m_Outputs)
        outputs.push_back(Link{connection->m_Output, connection->m_Mix});
    DisconnectAll(true, true);
    // The units after this one pull what it pulled, at the level they pulled it with.
    for (const Link& output : outputs)
        for (DSP* input : inputs)
        {
            DSPConnection* joined = nullptr;
            // Each output is joined to each input. If P pulled this unit at 0.5 and this unit
            // pulled A and B, P now pulls A and B at 0.5 each, listed after its other inputs. A
            // join that fails is skipped, and joined is then null.
            if (output.unit->Connect(input, &joined) == RESULT_OK)
                joined->m_Mix = output.mix;
        }
    // A group must not keep a removed unit as its head. The first unit this one pulled takes over,
    // or the group's own unit if it pulled none.
    for (ChannelGroup* group : m_System->m_Groups)
        if (group->m_Head == this)
            group->m_Head = inputs.empty() ? group->m_Unit : inputs.front();
}

RESULT DSP::getNumInputs(int* count)
{
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::getNumInputs");
    *count = int(m_Inputs.size());
    return RESULT_OK;
}

RESULT DSP::getNumOutputs(int* count)
{
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::getNumOutputs");
    *count = int(m_Outputs.size());
    return RESULT_OK;
}

RESULT DSP::getInput(int index, DSP** input, DSPConnection** connection)
{
    // Both results are cleared before the index is checked, so a bad index yields nulls. An index
    // is valid only until the connections change.
    if (input != nullptr)
        *input = nullptr;
    if (connection != nullptr)
        *connection = nullptr;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::getInput");
    if (index < 0 || size_t(index) >= m_Inputs.size())
        return RESULT_INVALID_PARAMETER;
    if (input != nullptr)
        *input = m_Inputs[size_t(index)]->m_Input;
    if (connection != nullptr)
        *connection = m_Inputs[size_t(index)];
    return RESULT_OK;
}

RESULT DSP::getOutput(int index, DSP** output, DSPConnection** connection)
{
    if (output != nullptr)
        *output = nullptr;
    if (connection != nullptr)
        *connection = nullptr;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::getOutput");
    if (index < 0 || size_t(index) >= m_Outputs.size())
        return RESULT_INVALID_PARAMETER;
    if (output != nullptr)
        *output = m_Outputs[size_t(index)]->m_Output;
    if (connection != nullptr)
        *connection = m_Outputs[size_t(index)];
    return RESULT_OK;
}

RESULT DSP::setActive(bool active)
{
    Lock lock(m_System->m_Lock);
    m_Active = active;
    return RESULT_OK;
}

RESULT DSP::getActive(bool* active)
{
    if (active == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *active = m_Active;
    return RESULT_OK;
}

RESULT DSP::setBypass(bool bypass)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_ENTER("DSP::setBypass", "%d", int(bypass));
    m_Bypass = bypass;
    return RESULT_OK;
}

RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::getBypass");
    *bypass = m_Bypass;
    return RESULT_OK;
}

RESULT DSP::reset()
{
    Lock lock(m_System->m_Lock);
    // The callback is optional: a unit without one has nothing to reset and reports success.
    return m_Description.reset != nullptr ? m_Description.reset(&m_State) : RESULT_OK;
}

RESULT DSP::setPosition(unsigned int position)
{
    Lock lock(m_System->m_Lock);
    return m_Description.setposition != nullptr ? m_Description.setposition(&m_State, position) : RESULT_OK;
}

RESULT DSP::setParameter(int index, float value)
{
    Lock lock(m_System->m_Lock);
    // NaN is refused here because it compares false with both limits and would pass through the
    // clamp unchanged. Infinity is accepted and lands on a limit.
    if (index < 0 || index >= m_Description.numparameters || std::isnan(value))
        return RESULT_INVALID_PARAMETER;
    const DSP_PARAMETERDESC& parameter = m_Parameters[index];
    // std::clamp needs its low limit first, so a description with min and max swapped is put in
    // order. With min 10 and max 0, a value of 12 becomes 10.
    value = std::clamp(value, std::min(parameter.min, parameter.max), std::max(parameter.min, parameter.max));
    return m_Description.setparameter != nullptr ? m_Description.setparameter(&m_State, index, value) : RESULT_OK;
}

RESULT DSP::getParameter(int index, float* value, char* valueText, int valueTextLength)
{
    Lock lock(m_System->m_Lock);
    if (index < 0 || index >= m_Description.numparameters)
        return RESULT_INVALID_PARAMETER;
    // The default is the answer when the unit has no getparameter callback; the text then stays
    // empty.
    float read = m_Parameters[index].defaultval;
    char text[32] = {};
    RESULT result = RESULT_OK;
    if (m_Description.getparameter != nullptr)
        result = m_Description.getparameter(&m_State, index, &read, text);
    // Ends the text even if the callback filled all 32 bytes.
    text[sizeof text - 1] = '\0';
    if (value != nullptr)
        *value = read;
    if (valueText != nullptr && valueTextLength > 0)
    {
        // Cut to the caller's length: with length 4, "12.50" arrives as "12." and a terminator.
        // Value and text are written even when the callback reports an error.
        std::strncpy(valueText, text, size_t(valueTextLength) - 1);
        valueText[valueTextLength - 1] = '\0';
    }
    return result;
}

RESULT DSP::getNumParameters(int* count)
{
    if (count == nullptr)
        return RESULT_INVALID_PARAMETER;
    Lock lock(m_System->m_Lock);
    *count = m_Description.numparameters;
    return RESULT_OK;
}

RESULT DSP::getParameterInfo(int index, char* name, char* label, char* description, int descriptionLength, float* min,
                             float* max)
{
    Lock lock(m_System->m_Lock);
    if (index < 0 || index >= m_Description.numparameters)
        return RESULT_INVALID_PARAMETER;
    const DSP_PARAMETERDESC& parameter = m_Parameters[index];
    // Copies the whole fixed-size field, so the caller's buffer must be at least that large
    // however short the name is. The same holds for label.
    if (name != nullptr)
        std::memcpy(name, parameter.name, sizeof parameter.name);
    if (label != nullptr)
        std::memcpy(label, parameter.label, sizeof parameter.label);
    if (description != nullptr && descriptionLength > 0)
    {
        std::strncpy(description, parameter.description != nullptr ? parameter.description : "",
                     size_t(descriptionLength) - 1);
        description[descriptionLength - 1] = '\0';
    }
    if (min != nullptr)
        *min = parameter.min;
    if (max != nullptr)
        *max = parameter.max;
    return RESULT_OK;
}

RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::getInfo");
    if (name != nullptr)
        std::memcpy(name, m_Description.name, sizeof m_Description.name);
    if (version != nullptr)
        *version = m_Description.version;
    if (channels != nullptr)
        *channels = m_Description.channels;
    // Units report no configuration window, so both sizes are 0.
    if (configWidth != nullptr)
        *configWidth = 0;
    if (configHeight != nullptr)
        *configHeight = 0;
    return RESULT_OK;
}

RESULT DSP::getType(int* type)
{
    if (type == nullptr)
        return RESULT_INVALID_PARAMETER;
    *type = m_Type;
    return RESULT_OK;
}

RESULT DSP::setUserData(void* data)
{
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::setUserData");
    m_UserData = data;
    return RESULT_OK;
}

RESULT DSP::getUserData(void** data)
{
    if (data == nullptr)
        return RESULT_INVALID_PARAMETER;
    *data = nullptr;
    Lock lock(m_System->m_Lock);
    ORVEX_KIT_INJECT("DSP::getUserData");
    *data = m_UserData;
    return RESULT_OK;
}

RESULT DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return RESULT_INVALID_PARAMETER;
    *system = m_System;
    return RESULT_OK;
}
} // namespace FMOD

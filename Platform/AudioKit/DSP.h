#pragma once
// A unit of the mix graph and the connections between units. A unit pulls its inputs once per
// block, sums them times their connection levels and hands the sum to its read callback, whose
// output is what the units after it pull. Main-thread calls and the mixer thread share the
// system's lock.

#include "Platform/AudioKit/AudioKitTypes.h"
#include "Platform/AudioKit/Internal/KitMemory.h"

namespace FMOD
{
class DSPConnection
{
public:
    RESULT setMix(float level);
    RESULT getMix(float* level);
    RESULT getInputUnit(DSP** unit);
    RESULT getOutputUnit(DSP** unit);

private:
    friend class DSP;
    friend class System;
    friend class ChannelGroup;
    DSP* m_Input = nullptr;  // the unit pulled
    DSP* m_Output = nullptr; // the unit pulling
    float m_Mix = 1.0f;
};

class DSP
{
public:
    // Made and freed by the kit only (System_Create, the system's create calls, release).
    DSP() = default;
    ~DSP() = default;
    DSP(const DSP&) = delete;
    DSP& operator=(const DSP&) = delete;

    // Frees the unit (its release callback first); it leaves the graph as remove() does.
    RESULT release();
    // Makes this unit pull input; a connection that would close a loop answers 37.
    RESULT addInput(DSP* input, DSPConnection** connection);
    RESULT disconnectFrom(DSP* unit);
    RESULT disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of the graph, joining its inputs to its outputs.
    RESULT remove();
    RESULT getNumInputs(int* count);
    RESULT getNumOutputs(int* count);
    RESULT getInput(int index, DSP** input, DSPConnection** connection);
    RESULT getOutput(int index, DSP** output, DSPConnection** connection);
    // An inactive unit renders silence and pulls nothing.
    RESULT setActive(bool active);
    RESULT getActive(bool* active);
    // A bypassed unit passes the sum of its inputs on without calling its read callback.
    RESULT setBypass(bool bypass);
    RESULT getBypass(bool* bypass);
    RESULT reset();
    RESULT setPosition(unsigned int position);
    RESULT setParameter(int index, float value);
    RESULT getParameter(int index, float* value, char* valueText, int valueTextLength);
    RESULT getNumParameters(int* count);
    RESULT getParameterInfo(int index, char* name, char* label, char* description, int descriptionLength, float* min,
                            float* max);
    // name: 32 bytes.
    RESULT getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight);
    RESULT getType(int* type);
    RESULT setUserData(void* data);
    RESULT getUserData(void** data);
    RESULT getSystemObject(System** system);

private:
    friend class System;
    friend class ChannelGroup;
    friend class DSPConnection;
    void Disconnect(DSPConnection* connection);
    // The calls' work without their log line or injected result, for the kit's own use.
    RESULT Connect(DSP* input, DSPConnection** connection);
    void DisconnectAll(bool inputs, bool outputs);
    void Remove();
    bool Pulls(const DSP* unit) const;

    System* m_System = nullptr;
    DSP_DESCRIPTION m_Description;
    DSP_PARAMETERDESC* m_Parameters = nullptr;
    DSP_STATE m_State;
    void* m_UserData = nullptr;
    int m_Type = DSP_TYPE_UNKNOWN;
    ChannelGroup* m_Group = nullptr; // set on a group's own mix unit: its gain applies here
    bool m_Active = true;
    bool m_Bypass = false;
    Internal::KitVector<DSPConnection*> m_Inputs;
    Internal::KitVector<DSPConnection*> m_Outputs;
    // Render state: the clock of the block last rendered and the buffer holding its output.
    unsigned long long m_RenderedClock = ~0ull;
    float* m_Sum = nullptr;
    float* m_Out = nullptr;
    float* m_Result = nullptr;
};
} // namespace FMOD

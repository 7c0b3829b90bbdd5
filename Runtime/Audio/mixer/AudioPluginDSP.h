#pragma once
// Native audio effects as kit DSPs: a description per effect definition routes the kit's
// callbacks to the effect's, with a state per instance kept in step with the engine's DSP clock;
// holders wrap descriptions (with a list of their instances when asked), and the registry holds
// one holder per effect name offered by the registered native plug-ins.

#include "Runtime/Audio/mixer/AudioPluginInterface.h"

#include "Platform/AudioKit/AudioKitTypes.h"

#include <string>
#include <vector>

class AudioPluginDSPDesc
{
public:
    explicit AudioPluginDSPDesc(const AudioEffectDefinition& definition);
    void AddReference() { ++m_References; }
    // Destroys the description at the last reference.
    void Release();

    const AudioEffectDefinition& GetDefinition() const { return m_Definition; }
    FMOD::DSP_DESCRIPTION& GetKitDescription() { return m_KitDescription; }

    // A kit DSP for this holder's effect, or null when the kit refuses it.
    static FMOD::DSP* CreateInstance(class AudioPluginDSPHolder& holder, FMOD::System* system, void* effectData,
                                     float* sideChainBuffer);

    // Only through Release.
    ~AudioPluginDSPDesc() = default;

private:
    AudioEffectDefinition m_Definition;
    std::vector<AudioEffectParameterDefinition> m_Parameters;
    std::vector<FMOD::DSP_PARAMETERDESC> m_KitParameters;
    std::vector<std::string> m_Descriptions;
    FMOD::DSP_DESCRIPTION m_KitDescription;
    int m_References = 1;
};

class AudioPluginDSPHolder
{
public:
    AudioPluginDSPHolder(const AudioEffectDefinition& definition, bool withInstanceList);
    ~AudioPluginDSPHolder();
    // Releases every listed instance's DSP, then the holder's reference on the description.
    void Release();

    AudioPluginDSPDesc* GetDescription() const { return m_Description; }
    AudioPluginEffectState* GetInstanceList() const { return m_InstanceList; }
    bool m_Failed = false;
    bool m_Seen = true;
    int m_BuiltInType = 0;

private:
    AudioPluginDSPDesc* m_Description = nullptr;
    AudioPluginEffectState* m_InstanceList = nullptr; // sentinel, or null
};

// The registry's holders after matching them against the plug-ins' definitions; null when empty.
AudioPluginDSPHolder** RefreshAudioPlugins(int* count);
// Releases and frees every holder of the registry (shutdown, tests).
void ClearAudioPluginRegistry();

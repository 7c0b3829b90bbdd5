#include "Runtime/Audio/AudioManager.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"
#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioPluginInterface.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/SoundSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioManager)

AudioManager::AudioManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Sources and listeners reach the filter components of their game objects through these.
    InstallBuiltInFilterHooks();
}

AudioManager::~AudioManager() = default;

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(AudioManager)

namespace
{
float ClampSetting(float value, float low, float high)
{
    // NaN from stored data becomes the lower bound, as a value below it does.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
} // namespace

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampSetting(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = ClampSetting(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = ClampSetting(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

bool AudioManager::OutputSettingsChanged() const
{
    return m_SampleRate != m_ActiveSampleRate || m_DSPBufferSize != m_ActiveDSPBufferSize ||
           m_DefaultSpeakerMode != m_ActiveSpeakerMode || m_VirtualVoiceCount != m_ActiveVirtualVoiceCount ||
           m_RealVoiceCount != m_ActiveRealVoiceCount;
}

void AudioManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (!m_AudioUp)
    {
        InitFMOD();
        m_ListenerPause = false;
        if (!m_AudioUp)
            return;
    }
    else if (OutputSettingsChanged())
    {
        ReloadFMOD();
        if (!m_AudioUp)
            return;
    }
    m_ListenerVolume = m_Volume;
    m_ChannelGroup_FX_UseVolume->setVolume(m_ListenerVolume);
    m_ChannelGroup_NoFX_UseVolume->setVolume(m_ListenerVolume);
    m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::PrepareForDestroy()
{
    for (AudioScheduledNode* node : m_ScheduledSources)
        node->linked = false;
    m_ScheduledSources.clear();
    for (AudioSource* source : m_PlayingSources)
        source->m_InPlayingList = false;
    m_PlayingSources.clear();
    m_Listeners.clear();
    m_ReverbZones.clear();
    for (AudioMixer* mixer : m_Mixers)
        mixer->m_InManagerList = false;
    m_Mixers.clear();
    CloseFMOD();
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    DestroyScriptBufferHolder();
    Super::PrepareForDestroy();
}

void AudioManager::Update()
{
    if (!m_AudioUp)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (AudioMixer* mixer : std::vector<AudioMixer*>(m_Mixers))
        mixer->Update(deltaTime);
    ProcessScheduledSources();
    // Copies: an update may stop a source (or a listener's filter may end one).
    const std::vector<AudioListener*> listeners = m_Listeners;
    for (AudioListener* listener : listeners)
        listener->Update();
    const std::vector<AudioSource*> sources = m_PlayingSources;
    for (AudioSource* source : sources)
        if (std::find(m_PlayingSources.begin(), m_PlayingSources.end(), source) != m_PlayingSources.end())
            source->Update();
    for (AudioReverbZone* zone : std::vector<AudioReverbZone*>(m_ReverbZones))
        zone->Update();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    SharedDSPState& shared = GetSharedDSPState();
    shared.sampleRate.store(uint32_t(rate));
    uint32_t flags = shared.flags.load() & ~3u;
    flags |= 1u;
    if (m_PlayerPause)
        flags |= 2u;
    shared.flags.store(flags);
    m_FMODSystem->update();
    // The sound manager's pass follows from the audio module's frame, not from here: once a frame.
    if (m_ReloadRequested)
    {
        m_ReloadRequested = false;
        ReloadFMOD();
    }
    NotifyConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (!m_AudioUp)
        return;
    const std::vector<AudioListener*> listeners = m_Listeners;
    for (AudioListener* listener : listeners)
        listener->FixedUpdate();
    const std::vector<AudioSource*> sources = m_PlayingSources;
    for (AudioSource* source : sources)
        if (std::find(m_PlayingSources.begin(), m_PlayingSources.end(), source) != m_PlayingSources.end())
            source->FixedUpdate();
}

void AudioManager::AddMixer(AudioMixer& mixer)
{
    RemoveMixer(mixer);
    m_Mixers.push_back(&mixer);
    mixer.m_InManagerList = true;
}

void AudioManager::RemoveMixer(AudioMixer& mixer)
{
    m_Mixers.erase(std::remove(m_Mixers.begin(), m_Mixers.end(), &mixer), m_Mixers.end());
    mixer.m_InManagerList = false;
}

void AudioManager::UpdateAllRouting()
{
    for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        source->ApplyRouting();
    for (AudioMixer* mixer : std::vector<AudioMixer*>(m_Mixers))
        mixer->UpdateOutputRouting();
}

void AudioManager::ReevaluateMixersRoutedTo(AudioMixer& mixer)
{
    for (AudioMixer* other : std::vector<AudioMixer*>(m_Mixers))
        if (other->GetOutputMixer() == &mixer)
            other->Unload();
}

void AudioManager::AddListener(AudioListener& listener)
{
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) == m_Listeners.end())
        m_Listeners.push_back(&listener);
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), &listener), m_Listeners.end());
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    if (std::find(m_ReverbZones.begin(), m_ReverbZones.end(), &zone) == m_ReverbZones.end())
        m_ReverbZones.push_back(&zone);
}

void AudioManager::RemoveReverbZone(AudioReverbZone& zone)
{
    m_ReverbZones.erase(std::remove(m_ReverbZones.begin(), m_ReverbZones.end(), &zone), m_ReverbZones.end());
}

void AudioManager::AddAudioSource(AudioSource& source)
{
    if (std::find(m_PlayingSources.begin(), m_PlayingSources.end(), &source) == m_PlayingSources.end())
        m_PlayingSources.push_back(&source);
    source.m_InPlayingList = true;
}

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    UnscheduleSource(source.m_ScheduledNode);
    m_PlayingSources.erase(std::remove(m_PlayingSources.begin(), m_PlayingSources.end(), &source),
                           m_PlayingSources.end());
    source.m_InPlayingList = false;
}

void AudioManager::SetListenerPause(bool pause)
{
    if (m_ListenerPause == pause)
        return;
    m_ListenerPause = pause;
    UpdatePauseState();
}

void AudioManager::SetPlayerPause(bool pause)
{
    if (m_PlayerPause == pause)
        return;
    m_PlayerPause = pause;
    UpdatePauseState();
}

bool AudioManager::IsPausedFor(uint32_t sourceFlags) const
{
    return m_PlayerPause || (m_ListenerPause && (sourceFlags & 1u) == 0);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (!m_AudioUp)
        return 0;
    unsigned int high = 0, low = 0;
    m_FMODSystem->getDSPClock(&high, &low);
    return uint64_t(high) << 32 | low;
}

void AudioManager::UpdatePauseState()
{
    const uint64_t clock = GetDSPClock();
    if (m_ListenerPause || m_PlayerPause)
    {
        if (!m_PauseStarted)
        {
            m_PauseStarted = true;
            m_PauseStartDSPClock = clock;
        }
    }
    else if (m_PauseStarted)
    {
        m_PausedDSPTicks += clock - m_PauseStartDSPClock;
        m_PauseStartDSPClock = 0;
        m_PauseStarted = false;
    }
    for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        source->UpdatePauseState();
}

void AudioManager::SetListenerVolume(float volume)
{
    if (!m_AudioUp)
        return;
    m_ChannelGroup_FX_UseVolume->setVolume(volume);
    m_ChannelGroup_NoFX_UseVolume->setVolume(volume);
    m_ListenerVolume = volume;
}

void AudioManager::UpdateListenerAttributes(const FMOD::VECTOR& position, const FMOD::VECTOR& velocity,
                                            const FMOD::VECTOR& up, const FMOD::VECTOR& forward)
{
    if (!m_AudioUp)
        return;
    m_FMODSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

int AudioManager::GetVelocityUpdateMode(GameObject& gameObject)
{
    constexpr int kRigidbodyClassID = 54;
    if (gameObject.QueryComponentExactClass(kRigidbodyClassID) != nullptr)
        return 1;
    const Transform* transform = gameObject.QueryComponent<Transform>();
    for (const Transform* at = transform != nullptr ? transform->GetParent() : nullptr; at != nullptr;
         at = at->GetParent())
        if (at->GetGameObjectPtr() != nullptr && at->GetGameObjectPtr()->QueryComponentExactClass(kRigidbodyClassID))
            return 1;
    return 2;
}

void AudioManager::ScheduleSource(AudioScheduledNode& node, double startTime)
{
    UnscheduleSource(node);
    node.startTime = startTime;
    node.linked = true;
    m_ScheduledSources.push_back(&node);
}

void AudioManager::UnscheduleSource(AudioScheduledNode& node)
{
    if (!node.linked)
        return;
    m_ScheduledSources.erase(std::remove(m_ScheduledSources.begin(), m_ScheduledSources.end(), &node),
                             m_ScheduledSources.end());
    node.linked = false;
}

uint64_t AudioManager::ScheduledStartClock(double startTime, int rate, uint64_t now, uint64_t pausedTicks)
{
    // NaN or a zero rate: start at once rather than convert an undefined value.
    if (std::isnan(startTime) || rate <= 0)
        return now;
    const double base = startTime > 0.0 ? double(pausedTicks) : double(now);
    const double clock = base + std::fabs(startTime) * double(rate);
    // 2^64 as a double: anything at or past it (infinity too) saturates.
    if (!(clock < 18446744073709551616.0))
        return UINT64_MAX;
    return uint64_t(clock);
}

void AudioManager::ProcessScheduledSources()
{
    const uint64_t now = GetDSPClock();
    std::vector<AudioScheduledNode*> nodes;
    nodes.swap(m_ScheduledSources);
    for (AudioScheduledNode* node : nodes)
    {
        node->linked = false;
        uint64_t clock = 0;
        if (node->startTime != 0.0)
        {
            int rate = 0;
            m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
            clock = ScheduledStartClock(node->startTime, rate, now, m_PausedDSPTicks);
        }
        if (node->start != nullptr)
            node->start(*node, clock);
    }
}

void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Script filters keep their bypass state and let go of their units, which the kit frees with
    // the graph at close; sources, listeners and reverb zones let go of theirs (mixers once they
    // exist).
    {
        std::vector<Object*> behaviours;
        FindObjectsOfType(MonoBehaviour::kClassID, &behaviours, false);
        for (Object* object : behaviours)
        {
            FMOD::DSP* dsp = static_cast<MonoBehaviour*>(object)->GetAudioFilterDSPIfAny();
            void* data = nullptr;
            if (dsp == nullptr)
                continue;
            const FMOD::RESULT result = dsp->getUserData(&data);
            if (result != FMOD::RESULT_OK || data == nullptr)
            {
                LogSoundKitError("Runtime/Audio/AudioManager", __LINE__,
                                 "dsp->getUserData((void**)&customFilter)", result);
                continue;
            }
            auto* filter = static_cast<AudioCustomFilter*>(data);
            dsp->getBypass(&filter->m_SavedBypassState);
            filter->Cleanup();
        }
        std::vector<Object*> sources;
        FindObjectsOfType(AudioSource::kClassID, &sources, false);
        for (Object* source : sources)
            static_cast<AudioSource*>(source)->Cleanup();
        for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
            listener->RemoveFilters();
        // The kit frees every unit at close: a filter on no enabled listener or source (a disabled
        // listener's, a loose one) lets go of its unit here too, or it would later touch freed memory.
        std::vector<Object*> filters;
        FindObjectsOfType(AudioFilter::kClassID, &filters, false);
        for (Object* filter : filters)
            static_cast<AudioFilter*>(filter)->ReleaseDSP();
        std::vector<Object*> zones;
        FindObjectsOfType(AudioReverbZone::kClassID, &zones, false);
        for (Object* zone : zones)
            static_cast<AudioReverbZone*>(zone)->ReleaseReverb();
        std::vector<Object*> mixers;
        FindObjectsOfType(AudioMixer::kClassID, &mixers, false);
        for (Object* mixer : mixers)
            static_cast<AudioMixer*>(mixer)->ReleaseRuntime();
    }
    for (FMOD::ChannelGroup** group : {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                       &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    m_ChannelGroup_FMODMaster = nullptr;
    m_MasterDSP = nullptr; // the kit frees it with the graph
    // Clips let go of their sounds before the sound manager goes.
    std::vector<Object*> clips;
    FindObjectsOfType(AudioClip::kClassID, &clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->m_Sound.Release();
    if (m_SoundManager != nullptr)
        ORVEX_DELETE(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    m_FMODSystem->close();
    m_AudioUp = false;
}

void AudioManager::ReloadFMOD()
{
    CloseFMOD();
    InitFMOD();
    // Every clip reopens its sound in the new system (and leaves the on-demand list): a stored
    // clip reads its data again from its file, whose load reopens the sound; one made at run time
    // (a legacy clip) reopens it from what it holds.
    if (m_SoundManager != nullptr)
    {
        std::vector<Object*> clips;
        FindObjectsOfType(AudioClip::kClassID, &clips, false);
        PersistentManager* persistent = GetPersistentManagerInstance();
        for (Object* clip : clips)
        {
            auto* audioClip = static_cast<AudioClip*>(clip);
            audioClip->GetModifiedNode().Unlink();
            if (persistent != nullptr && audioClip->IsPersistent() && audioClip->GetLegacyData() == nullptr &&
                persistent->ReloadFromDisk(audioClip))
                continue;
            audioClip->ReloadSound();
        }
    }
    // Sources re-apply their properties, listeners take their filters back, reverb zones make
    // their reverbs again (script filters' bypass comes back with them).
    if (m_AudioUp)
    {
        std::vector<Object*> sources;
        FindObjectsOfType(AudioSource::kClassID, &sources, false);
        for (Object* object : sources)
            static_cast<AudioSource*>(object)->AfterLoad(0);
        for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
            listener->ApplyFilters();
        // Script filters make their units again with the bypass they had.
        std::vector<Object*> behaviours;
        FindObjectsOfType(MonoBehaviour::kClassID, &behaviours, false);
        for (Object* object : behaviours)
        {
            auto* behaviour = static_cast<MonoBehaviour*>(object);
            if (behaviour->GetAudioFilterDSPIfAny() == nullptr && !behaviour->HasAudioCustomFilter())
                continue;
            FMOD::DSP* dsp = behaviour->GetAudioFilterDSP();
            void* data = nullptr;
            if (dsp == nullptr)
                continue;
            const FMOD::RESULT result = dsp->getUserData(&data);
            bool bypass = !behaviour->GetEnabled();
            if (result != FMOD::RESULT_OK || data == nullptr)
                LogSoundKitError("Runtime/Audio/AudioManager", __LINE__,
                                 "result = dsp->getUserData((void**)&customFilter)", result);
            else
                bypass = static_cast<AudioCustomFilter*>(data)->m_SavedBypassState;
            const FMOD::RESULT set = dsp->setBypass(bypass);
            if (set != FMOD::RESULT_OK)
                LogSoundKitError("Runtime/Audio/AudioManager", __LINE__, "dsp->setBypass(!behaviour->GetEnabled())",
                                 set);
        }
        for (AudioReverbZone* zone : std::vector<AudioReverbZone*>(m_ReverbZones))
            zone->Init();
    }
    m_ConfigurationChanged = true;
    NotifyConfigurationChanged();
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_ConfigurationChanged)
        return;
    m_ConfigurationChanged = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    if (m_NotificationDepth++ < 2)
    {
        ScriptingInvocation invocation = ScriptingInvocation::FromMethodName(
            kEngineAssembly, kEngineNamespace, "AudioSettings", "InvokeOnAudioConfigurationChanged");
        if (invocation.m_Method != nullptr)
        {
            invocation.m_Arguments.AddBoolean(deviceWasChanged);
            invocation.InvokeSimple();
        }
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                    "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    --m_NotificationDepth;
}

FMOD::RESULT AudioManager::OnDeviceListChanged(FMOD::System* system, int type, void*, void*)
{
    if (type != FMOD::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD::RESULT_OK;
    int drivers = 0;
    if (const FMOD::RESULT result = system->getNumDrivers(&drivers))
        return result;
    if (drivers == 0)
        return FMOD::RESULT_OK;
    const FMOD::RESULT result = system->setDriver(0);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr)
    {
        manager->m_ConfigurationChanged = true;
        manager->m_DeviceWasChanged = true;
    }
    if (result != FMOD::RESULT_OK)
    {
        const std::string text = std::string("Default audio device was changed, but the audio system failed to "
                                             "initialize it (") +
                                 FMOD_ErrorString(result) + "). Attempting to reset sound system.";
        WarningString(text.c_str());
        if (manager != nullptr)
            manager->m_ReloadRequested = true;
        return result;
    }
    return FMOD::RESULT_OK;
}

AudioManager* GetAudioManagerPtr()
{
    return dynamic_cast<AudioManager*>(ManagerPtrByIndex(kManagerIndexAudioManager));
}

AudioManager& GetAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 11.
const bool s_AudioManagerProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioManager));
    return true;
}();
} // namespace

void AudioManager::SetLastFMODError(FMOD::RESULT result)
{
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastFMODErrorResult = result;
}

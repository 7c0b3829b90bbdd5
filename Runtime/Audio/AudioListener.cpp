#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/sound/SoundSupport.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include "Platform/AudioKit/ChannelGroup.h"
#include "Platform/AudioKit/DSP.h"

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioListener)

namespace
{
constexpr const char* kAudioListenerSource = "Runtime/Audio/AudioListener";

// The object model cannot see this class: this module provides the class table's line 81.
const bool s_AudioListenerProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{AudioListener::kClassID, &AudioListener::RegisterClass,
                                                     &AudioListener::InitializeClass, nullptr,
                                                     &AudioListener::CleanupClass});
    return true;
}();

void HandleListenerDidAddComponent(Object* receiver, int, MessageData&)
{
    auto* listener = static_cast<AudioListener*>(receiver);
    if (listener->IsAddedToManager())
        listener->ApplyFilters();
}

FMOD::VECTOR ListenerKitVector(const Vector3f& v)
{
    return FMOD::VECTOR{v.x, v.y, v.z};
}

Vector3f ListenerUnitOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

AudioListener::AudioListener(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
}

AudioListener::~AudioListener() = default;

void AudioListener::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleListenerDidAddComponent, 0);
}

template <class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(AudioListener)

void AudioListener::Update()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(*GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(*GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::AddToManager()
{
    if (const Transform* transform =
            GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr)
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
}

void AudioListener::DoUpdate()
{
    const Transform* transform =
        GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float invDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    const Vector3f velocity = (position - m_LastPosition) * invDelta;
    const Vector3f forward = ListenerUnitOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = ListenerUnitOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    manager->UpdateListenerAttributes(ListenerKitVector(position), ListenerKitVector(velocity),
                                      ListenerKitVector(up), ListenerKitVector(forward));
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    const AudioFilterHooks& hooks = GetAudioFilterHooks();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        FMOD::DSP* dsp =
            hooks.builtInFilterDSP != nullptr ? hooks.builtInFilterDSP(component, true) : nullptr;
        bool script = false;
        if (dsp == nullptr && hooks.scriptFilterDSP != nullptr)
        {
            dsp = hooks.scriptFilterDSP(component, true);
            script = dsp != nullptr;
        }
        if (dsp == nullptr)
            continue;
        // A script filter a source plays stays with it; the others are this listener's.
        if (script && hooks.playingSourceSlot != nullptr)
        {
            AudioSource** slot = hooks.playingSourceSlot(dsp);
            if (slot != nullptr && *slot != nullptr)
                continue;
            if (hooks.setPlayingListener != nullptr)
                hooks.setPlayingListener(dsp, this);
        }
        FMOD::RESULT result = dsp->remove();
        if (result != FMOD::RESULT_OK)
            LogSoundKitError(kAudioListenerSource, __LINE__, "dsp->remove()", result);
        result = manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
        if (result != FMOD::RESULT_OK)
            LogSoundKitError(kAudioListenerSource, __LINE__,
                             "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)", result);
    }
}

void AudioListener::RemoveFilters()
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (GetAudioFilterHooks().releaseFilterDSPs != nullptr)
            GetAudioFilterHooks().releaseFilterDSPs(*gameObject);
}

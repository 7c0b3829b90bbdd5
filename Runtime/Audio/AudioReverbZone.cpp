/*
 * Keeps one of the kit's 3D reverbs in step with a game object's position, a distance range and a
 * set of room values, taken from a preset table or from the zone's own fields. AddToManager calls
 * Init, which creates the reverb on first use and activates it, then lists the zone with the audio
 * manager; RemoveFromManager only deactivates it, so the same reverb serves the next enable.
 * ApplyPreset copies the chosen preset into the fields, and GetReverbProperties builds the struct
 * that UpdateProperties sends to the kit. Sending does nothing while m_KitReverb is null.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"

#include "Platform/AudioKit/System.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(AudioReverbZone)

namespace
{
// The object model cannot see these classes: this module provides the class table's lines 167.
const bool s_AudioReverbZoneProvided = []
{
    // Runs as the initialiser of a namespace constant, so the class is provided during static
    // initialisation; the bool exists only to trigger the lambda.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioReverbZone));
    return true;
}();

int ClampZoneInt(int value, int low, int high)
{
    return value < low ? low : std::min(value, high);
}
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // m_ReverbPreset already holds its in-class default here, so the room fields start from that
    // preset's table row when the index is in range.
    ApplyPreset();
}

AudioReverbZone::~AudioReverbZone() = default;

// The room values are stored even when a preset is selected; AfterLoad then overwrites them from
// the table. The names are part of the stored format.
template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
ORVEX_IMPLEMENT_TRANSFER(AudioReverbZone)

void AudioReverbZone::PrepareForDestroy()
{
    ReleaseReverb();
    // The flag limits this removal to a zone that AddToManager listed and RemoveFromManager has
    // not yet taken out.
    if (m_InManager)
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveReverbZone(*this);
    m_InManager = false;
    Super::PrepareForDestroy();
}

void AudioReverbZone::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The fields are derived again from the preset, so stored room values cannot differ from the
    // table for an in-range preset.
    ApplyPreset();
    UpdateProperties();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    m_MinDistance = m_MinDistance < 0.0f ? 0.0f : m_MinDistance;
    // The minimum has to be corrected first, because the maximum is raised to it: -5 and -8 become
    // 0 and 0.
    m_MaxDistance = m_MaxDistance < m_MinDistance ? m_MinDistance : m_MaxDistance;
    m_Room = ClampZoneInt(m_Room, -10000, 0);
    m_RoomHF = ClampZoneInt(m_RoomHF, -10000, 0);
    m_RoomLF = ClampZoneInt(m_RoomLF, -10000, 0);
    m_DecayTime = ClampFilterValue(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampFilterValue(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = ClampZoneInt(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = ClampFilterValue(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = ClampZoneInt(m_Reverb, -10000, 2000);
    m_ReverbDelay = ClampFilterValue(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = ClampFilterValue(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = ClampFilterValue(m_LFReference, 20.0f, 1000.0f);
    m_RoomRolloffFactor = ClampFilterValue(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = ClampFilterValue(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampFilterValue(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    ApplyPreset();
}

FMOD::REVERB_PROPERTIES AudioReverbZone::GetReverbProperties(int preset) const
{
    // An index inside the table ignores the zone's own fields; any other value, negative or too
    // large, selects them.
    if (preset >= 0 && preset < kReverbPresetCount)
        return ReverbPresetTable(preset);
    FMOD::REVERB_PROPERTIES p;
    p.Instance = 0;
    p.Environment = -1;
    p.EnvDiffusion = 1.0f;
    p.Room = m_Room;
    p.RoomHF = m_RoomHF;
    p.RoomLF = m_RoomLF;
    p.DecayTime = m_DecayTime;
    p.DecayHFRatio = m_DecayHFRatio;
    p.DecayLFRatio = 1.0f;
    p.Reflections = m_Reflections;
    p.ReflectionsDelay = m_ReflectionsDelay;
    p.Reverb = m_Reverb;
    p.ReverbDelay = m_ReverbDelay;
    p.ModulationTime = 0.25f;
    p.ModulationDepth = 0.0f;
    p.HFReference = m_HFReference;
    p.LFReference = m_LFReference;
    p.Diffusion = m_Diffusion;
    p.Density = m_Density;
    p.Flags = 0x33F;
    return p;
}

// With a preset outside the table GetReverbProperties returns the zone's own fields, so the copies
// below write each one back unchanged and custom values survive.
void AudioReverbZone::ApplyPreset()
{
    const FMOD::REVERB_PROPERTIES p = GetReverbProperties(m_ReverbPreset);
    m_Room = p.Room;
    m_RoomHF = p.RoomHF;
    m_RoomLF = p.RoomLF;
    m_DecayTime = p.DecayTime;
    m_DecayHFRatio = p.DecayHFRatio;
    m_Reflections = p.Reflections;
    m_ReflectionsDelay = p.ReflectionsDelay;
    m_Reverb = p.Reverb;
    m_ReverbDelay = p.ReverbDelay;
    m_HFReference = p.HFReference;
    m_LFReference = p.LFReference;
    m_Diffusion = p.Diffusion;
    m_Density = p.Density;
    m_RoomRolloffFactor = 0.0f;
}

void AudioReverbZone::UpdateProperties()
{
    if (m_KitReverb == nullptr)
        return;
    const Transform* transform =
        GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    // A zone without a transform is placed at the origin here, whereas Update leaves the reverb
    // where it was.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const FMOD::VECTOR kitPosition{position.x, position.y, position.z};
    m_KitReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance);
    // Asks by preset, not by field, so editing m_Room and its neighbours is heard only when the
    // preset index lies outside the table.
    const FMOD::REVERB_PROPERTIES properties = GetReverbProperties(m_ReverbPreset);
    m_KitReverb->setProperties(&properties);
}

void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || !manager->IsAudioUp())
        return;
    // Init may run repeatedly: an existing reverb is kept and just activated again, which is how a
    // zone that RemoveFromManager silenced comes back.
    if (m_KitReverb == nullptr)
    {
        const FMOD::RESULT result = manager->GetFMODSystem()->createReverb(&m_KitReverb);
        if (result != FMOD::RESULT_OK)
        {
            // A failed creation must leave null, since the other methods test this pointer; the
            // next Init then tries again.
            m_KitReverb = nullptr;
            ErrorString(FMOD_ErrorString(result));
        }
    }
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(true);
    manager->RerouteReverbUnits();
    UpdateProperties();
    // FMOD processes 3D changes in System::update, so this applies the new zone without waiting
    // for the next regular update.
    manager->GetFMODSystem()->update();
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->release();
    // Clearing the pointer makes a second release harmless and lets a later Init create a new
    // reverb.
    m_KitReverb = nullptr;
}

void AudioReverbZone::Update()
{
    if (m_KitReverb == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const Transform* transform = GetGameObjectPtr()->QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const FMOD::VECTOR kitPosition{position.x, position.y, position.z};
    // Sends position and distances only; changed room values need UpdateProperties.
    m_KitReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        // The zone is listed even if Init made no reverb, so a listed zone can have a null
        // GetReverb.
        manager->AddReverbZone(*this);
        m_InManager = true;
    }
}

void AudioReverbZone::RemoveFromManager()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(*this);
    m_InManager = false;
}

#pragma once
// AudioListener: the game object that is the ears of 3D audio. Per frame (or per fixed step when
// it moves with physics) it hands its position, velocity and orientation to the audio manager as
// the kit's listener 0, and it puts the filters of its game object on "FX_IgnoreVol", so they
// process every source that does not bypass listener effects. Main thread only.

#include "Runtime/Audio/AudioSource.h"

class AudioListener : public AudioBehaviour
{
    ORVEX_OBJECT_CLASS(AudioListener, AudioBehaviour, 81, false)
    ORVEX_DECLARE_TRANSFER
public:
    AudioListener(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioListener() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void DoUpdate();
    void ApplyFilters();
    void RemoveFilters();
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateModeValue() const { return m_VelocityUpdateMode; }

private:
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int m_VelocityUpdateMode = 0;
};

#pragma once
// The audio module's interface as the player uses it, reached through GetAudioModule (the module
// slot of ModuleInterfaces.h); the slot stays null until the audio subsystem registers its module.
// The audio subsystem's own target takes this declaration over when it lands.

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetPause(bool paused) = 0;
    // Once per fixed step.
    virtual void FixedUpdate() = 0;
    // Once per frame, after the late behaviour update.
    virtual void Update() = 0;
    // After the update manager, when the device is in a valid state.
    virtual void PostUpdate() = 0;
    // At quit.
    virtual void StopAllAudio() = 0;
};

#pragma once
// The sound manager: the clips' kit sounds. For now it owns nothing; the manager creates it when
// the audio system comes up and destroys it when it goes down.

class SoundManager
{
public:
    // Once per frame after the audio manager's update.
    void Update() {}
};

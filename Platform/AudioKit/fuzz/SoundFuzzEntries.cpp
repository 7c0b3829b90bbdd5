/*
 * Turns one fuzz input into a short life of a sound: a new system is set up, the bytes after the
 * selector are opened in the chosen mode, and a sound that opens is played for two blocks. Failure
 * to open is an expected outcome and returns 0 like success. The system is released on both paths,
 * after the sound if there is one.
 */
#include "Platform/AudioKit/fuzz/SoundFuzzEntries.h"

#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/AudioKit/Channel.h"
#include "Platform/AudioKit/Sound.h"
#include "Platform/AudioKit/System.h"


int FuzzSoundOneInput(const uint8_t* data, size_t size)
{
    // At least one byte must follow the selector, and the upper limit keeps the length within the
    // 32-bit info.length.
    if (size < 2 || size > 0xFFFFFFFFu)
        return 0;
    // A system of its own per input: nothing carries over from one input to the next.
    const bool wasPumped = AudioKitControl::IsPumped();
    AudioKitControl::SetPumped(true);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD::OUTPUTTYPE_NOSOUND);
    system->setDSPBufferSize(256, 4);
    system->init(4, 0, nullptr);
    // Restored before the input is looked at, so the early return below also leaves the caller's
    // setting intact.
    AudioKitControl::SetPumped(wasPumped);
    const uint8_t selector = data[0];
    static const unsigned int kModes[] = {FMOD::MODE_CREATESAMPLE, FMOD::MODE_CREATECOMPRESSEDSAMPLE,
                                          FMOD::MODE_CREATESTREAM, FMOD::MODE_OPENRAW};
    static const int kFormats[] = {FMOD::SOUND_FORMAT_PCM8, FMOD::SOUND_FORMAT_PCM16, FMOD::SOUND_FORMAT_PCM24,
                                   FMOD::SOUND_FORMAT_PCMFLOAT};
    unsigned int mode = FMOD::MODE_OPENMEMORY | kModes[selector & 3] |
                        ((selector & 4) != 0 ? FMOD::MODE_LOOP_NORMAL : FMOD::MODE_LOOP_OFF);
    FMOD::CREATESOUNDEXINFO info;
    info.cbsize = sizeof info;
    info.length = static_cast<unsigned int>(size - 1);
    // Raw data has no header to describe it. Selector 0xBB, for instance, gives 8 channels of
    // PCM24.
    if ((selector & 3) == 3)
    {
        info.numchannels = 1 + ((selector >> 3) & 7);
        info.format = kFormats[selector >> 6];
        info.defaultfrequency = 22050;
    }
    FMOD::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data + 1), mode, &info, &sound) != FMOD::RESULT_OK)
    {
        system->release();
        return 0;
    }
    FMOD::Channel* channel = nullptr;
    if (system->playSound(FMOD::CHANNEL_FREE, sound, false, &channel) == FMOD::RESULT_OK)
    {
        channel->setFrequency(33075.0f);
        AudioKitControl::RenderBlocks(system, 2);
        system->update();
    }
    sound->release();
    system->release();
    return 0;
}

/*
 * Exposes the audio system to the rest of the engine through a module object that is created and
 * destroyed by registered callbacks. Most calls forward to the AudioManager and do nothing while
 * there is none. The rest drive the list of video textures, manage the lifetime of custom filters
 * and create clips from downloads. Static initialisation provides RegisterAudioModule, which fills
 * the callback table, and its initialize callback then installs the module.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/BaseVideoTexture.h"
#include "Runtime/ObjectModel/EngineClassTable.h"

#include "Platform/AudioKit/DSP.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioPluginDSP.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"

#include <vector>

void AudioModule::SetListenerPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPause(pause);
}

void AudioModule::SetPlayerPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPlayerPause(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

// Copies: a texture's operation may destroy or create another.
void AudioModule::StopVideoTextures()
{
    for (BaseVideoTexture* texture : std::vector<BaseVideoTexture*>(GetVideoTextures()))
    {
        // The order matters: playback stops before the device texture is released, and the upload
        // then creates it again.
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void AudioModule::UpdateVideoTextures()
{
    for (BaseVideoTexture* texture : std::vector<BaseVideoTexture*>(GetVideoTextures()))
    {
        // The flag is cleared for paused and stopped textures too, so an update from an earlier
        // frame is not reported again.
        texture->ClearUpdatedThisFrame();
        if (texture->IsPlaying())
            texture->UpdateFrame();
    }
}

void AudioModule::PauseVideoTextures()
{
    for (BaseVideoTexture* texture : std::vector<BaseVideoTexture*>(GetVideoTextures()))
        texture->Pause();
}

void AudioModule::VideoTexturesUnused1()
{
    for (BaseVideoTexture* texture : std::vector<BaseVideoTexture*>(GetVideoTextures()))
        texture->UnusedVideoOperation1();
}

void AudioModule::VideoTexturesUnused2()
{
    for (BaseVideoTexture* texture : std::vector<BaseVideoTexture*>(GetVideoTextures()))
        texture->UnusedVideoOperation2();
}

void RegisterAudioClasses()
{
    RegisterClassList(EngineClassList::kAudio);
}

bool AudioModule::IsStreamableExtension(const char* extension)
{
    return IsStreamableAudioType(extension);
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // The manager runs before its sounds, so they update against this frame's manager state.
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

FMOD::DSP* AudioModule::GetOrCreateCustomFilterDSP(AudioCustomFilter* filter)
{
    // May create the DSP, whereas GetCustomFilterDSP returns just what the filter already has.
    // Both accept a null filter and give null.
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateCustomFilter(MonoBehaviour* behaviour)
{
    // The caller owns the filter and hands it back through DestroyCustomFilter, which frees it
    // under the same memory label.
    return ORVEX_NEW(AudioCustomFilter, kMemAudio, behaviour);
}

void AudioModule::DestroyCustomFilter(AudioCustomFilter* filter)
{
    if (filter != nullptr)
        ORVEX_DELETE(filter, kMemAudio);
}

FMOD::DSP* AudioModule::GetCustomFilterDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

void AudioModule::SetDSPBypass(FMOD::DSP* dsp, bool bypass)
{
    if (dsp != nullptr)
        dsp->setBypass(bypass);
}

void AudioModule::AudioManagerAfterLoad(int mode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AfterLoad(mode);
}

void CreateAudioModule()
{
    SetAudioModule(ORVEX_NEW(AudioModule, kMemAudio));
}

void DestroyAudioModule()
{
    // The cast relies on the installed module being the one CreateAudioModule made.
    auto* module = static_cast<AudioModule*>(GetAudioModule());
    // The global pointer is cleared before the delete, so code that runs during destruction cannot
    // fetch a half-destroyed module. The plugin registry is emptied last.
    SetAudioModule(nullptr);
    ORVEX_DELETE(module, kMemAudio);
    ClearAudioPluginRegistry();
}

namespace
{
// Fills the table's perModule entry, for which audio has no work to do.
void EmptyAudioModuleFunction() {}
} // namespace

void RegisterAudioModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&CreateAudioModule);
    table.perModule.Register(&EmptyAudioModuleFunction);
    table.cleanup.Register(&DestroyAudioModule);
}

namespace
{
// Pairs the module's name with its registration function; the callbacks themselves are entered
// when that function is called.
const bool s_AudioModuleProvided = ProvideStaticModuleRegistration("Audio", &RegisterAudioModule);
} // namespace

AudioClip* AudioModule::CreateAudioClipFromStream(WWW* download, bool stream, bool compressed, int audioType)
{
    auto* clip =
        static_cast<AudioClip*>(ProduceObject(AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    // The clip is reset before the stream is attached, so InitStream starts from default state.
    clip->Reset();
    if (!clip->InitStream(download, nullptr, stream, compressed, audioType))
    {
        // A clip whose stream failed is destroyed here, so callers get either an initialised clip
        // or null and have nothing to tidy up.
        DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

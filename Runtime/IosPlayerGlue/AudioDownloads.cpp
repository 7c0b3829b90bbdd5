/*
 * Connects the audio layer's download hooks to WWW: each hook casts the opaque pointer back to the
 * request and forwards one call. The hooks capture nothing and keep no state here.
 */
#include "Runtime/IosPlayerGlue/AudioDownloads.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"

namespace
{
// The cast is unchecked: the pointer must be non-null and must have been a WWW pointer when it
// became void.
WWW& DownloadOf(void* download)
{
    return *static_cast<WWW*>(download);
}
} // namespace

void InstallAudioDownloads()
{
    AudioDownloadHooks hooks;
    hooks.retain = [](void* download) { DownloadOf(download).Retain(); };
    hooks.release = [](void* download) { DownloadOf(download).Release(); };
    hooks.url = [](void* download) { return DownloadOf(download).GetUrl(); };
    hooks.progress = [](void* download) { return DownloadOf(download).GetProgress(); };
    hooks.lockPartialData = [](void* download) { DownloadOf(download).LockPartialData(); };
    hooks.unlockPartialData = [](void* download) { DownloadOf(download).UnlockPartialData(); };
    hooks.partialData = [](void* download) { return DownloadOf(download).GetPartialData(); };
    hooks.partialSize = [](void* download) { return DownloadOf(download).GetPartialSize(); };
    hooks.setAudioOwner = [](void* download, AudioClip* clip) { DownloadOf(download).SetAudioOwner(clip); };
    SetAudioDownloadHooks(hooks);
}

/*
 * Keeps one process-wide audio session: activation records the flag and reports success, the count
 * grows with every activating call, repeated ones included, and route changes are posted with the
 * session as object.
 */
#include "Platform/AVFoundation/AudioSession.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace AVFoundation
{
const char* const kAudioSessionRouteChangeNotification = "AudioSessionRouteChangeNotification";

AudioSession& AudioSession::Shared()
{
    static AudioSession session;
    return session;
}

bool AudioSession::SetActive(bool active)
{
    if (active)
        ++m_ActivationCount;
    m_Active = active;
    return true;
}

void AudioSession::PostRouteChange()
{
    Foundation::NotificationCenter::Default().Post(kAudioSessionRouteChangeNotification, this);
}

void AudioSession::ResetForTesting()
{
    m_Active = false;
    m_ActivationCount = 0;
}
} // namespace AVFoundation

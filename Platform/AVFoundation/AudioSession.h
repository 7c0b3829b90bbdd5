#pragma once
// The shared audio session: activation and the route-change notification, which tests post
// (PostRouteChange) as the platform does when headphones come or go. Main thread.

namespace AVFoundation
{
// Posted through the default notification centre with the session as object.
extern const char* const kAudioSessionRouteChangeNotification;

class AudioSession
{
public:
    static AudioSession& Shared();
    bool SetActive(bool active);
    bool Active() const { return m_Active; }
    int ActivationCount() const { return m_ActivationCount; }
    // Posts the route-change notification.
    void PostRouteChange();
    void ResetForTesting();

private:
    bool m_Active = false;
    int m_ActivationCount = 0;
};
} // namespace AVFoundation

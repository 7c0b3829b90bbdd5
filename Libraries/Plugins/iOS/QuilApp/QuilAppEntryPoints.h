#pragma once
// The app plugin's entry points, called by the game's QuilApp on the main thread. Texts are
// NUL-terminated UTF-8 owned by the caller for the call. Every answer that is not a return value
// goes to the game object "QuilApp" as a deferred script message. Entry points other than
// _SetupQuilApp act on the object it made; before that they do nothing.

extern "C"
{
    void _SetupQuilApp();
    bool _IsOtherAudioPlaying();
    void _EnableLocalNotificationIOS8();
    void _CheckNotificationPermissions();
    bool _CanOpenSettings();
    void _OpenSettings();
    void _SaveTextureToCameraRoll(const char* base64Image);
    void _ShowNativeAlert(const char* title, const char* message, const char* cancelButton);
    void _ShowNativeAlertTwoButtons(const char* title, const char* message, const char* cancelButton,
                                    const char* otherButton);
}

namespace QuilAppNative
{
// Seconds without a connection before the loss is reported.
inline constexpr double kOfflineGraceSeconds = 3.0;
// The host the reachability monitor watches: the bundle's Info setting "QuilAppReachabilityHost",
// else a placeholder host.
const char* ReachabilityHost();
// Whether the native object exists.
bool IsSetUp();
// Tests: the native object goes (its observer, monitor and pending offline step with it).
void ResetForTesting();
} // namespace QuilAppNative

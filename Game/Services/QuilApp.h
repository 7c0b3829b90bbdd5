#pragma once
// The app plugin's script front in its least form: the singleton (the first to wake), the other
// apps' audio (none) and the native alert, which is recorded (type, title, message, button) and
// counts as on screen until it is dismissed. Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <vector>

enum eNativeMessageType : int32_t
{
    NATIVE_MESSAGE_NO_CONNECTION_FOR_PURCHASE = 4,
};
void RegisterManagedClass(eNativeMessageType*);

struct QuilApp : OrvexEngine::MonoBehaviour
{
    struct sAlert
    {
        eNativeMessageType type;
        std::string title;
        std::string message;
        std::string cancelButton;
    };

    bool m_bShowingNativeMessage = false;

    static QuilApp* s_Instance;
    static QuilApp* GetInstance() { return s_Instance; }

    void Awake();
    void OnDestroy();

    bool IsShowingNativeMessage() { return m_bShowingNativeMessage; }
    void ShowNativeAlert(eNativeMessageType messageType, Managed::StringObject* title, Managed::StringObject* message,
                         Managed::StringObject* cancelButton);
    // Whether another application's audio plays: never on this platform, which has no other
    // application sharing the audio output.
    bool IsOtherAudioPlaying() { return false; }
    // The player pressed the alert's button.
    void OnNativeMessageDismissed() { m_bShowingNativeMessage = false; }

    // Every alert shown, in order.
    static std::vector<sAlert>& Alerts();

    static void RegisterManagedClass();
};

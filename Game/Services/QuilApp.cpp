#include "Game/Services/QuilApp.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

QuilApp* QuilApp::s_Instance = nullptr;

namespace
{
std::string QuilAppText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
} // namespace

void RegisterManagedClass(eNativeMessageType*)
{
    Managed::ClassBuilder<eNativeMessageType>(kGameAssemblyFileName, "", "eNativeMessageType").Done();
}

void QuilApp::Awake()
{
    if (!OrvexEngine::Ref<QuilApp>(s_Instance))
        s_Instance = this;
}

void QuilApp::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void QuilApp::ShowNativeAlert(eNativeMessageType messageType, Managed::StringObject* title,
                              Managed::StringObject* message, Managed::StringObject* cancelButton)
{
    Alerts().push_back({messageType, QuilAppText(title), QuilAppText(message), QuilAppText(cancelButton)});
    m_bShowingNativeMessage = true;
}

std::vector<QuilApp::sAlert>& QuilApp::Alerts()
{
    static std::vector<sAlert> s_Alerts;
    return s_Alerts;
}

void QuilApp::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<QuilApp>(kGameAssemblyFileName, "", "QuilApp", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bShowingNativeMessage", &QuilApp::m_bShowingNativeMessage, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &QuilApp::s_Instance, kFieldPrivate)
        .Method<&QuilApp::Awake>("Awake", kMethodPrivate)
        .Method<&QuilApp::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&QuilApp::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&QuilApp::IsShowingNativeMessage>("IsShowingNativeMessage")
        .Method<&QuilApp::ShowNativeAlert>("ShowNativeAlert")
        .Method<&QuilApp::OnNativeMessageDismissed>("OnNativeMessageDismissed")
        .Method<&QuilApp::IsOtherAudioPlaying>("IsOtherAudioPlaying")
        .Done();
}

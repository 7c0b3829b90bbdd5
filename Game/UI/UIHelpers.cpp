/*
 * Scene components that do their work when their object starts or is enabled, or when a button
 * calls them: they request a page, fill or release an image, force a text style, or apply the iOS
 * choice. Each works alone on references set in the scene or found on its own object, and skips
 * its work when a reference is missing. The two platform components share one run-time platform
 * test.
 */
#include "Game/UI/UIHelpers.h"

#include "Game/GameClasses.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Resources.h"

namespace
{
bool RunningOnIOS()
{
    return OrvexEngine::Application::get_platform() == OrvexEngine::RuntimePlatform::IPhonePlayer;
}
} // namespace

// Passing true makes the manager refuse while an active group still waits for a page to show; such
// a press is lost, not queued.
void cUIOpenPage::OpenPage(Managed::StringObject* pageName)
{
    cUIManager* manager = cUIManager::GetInstance();
    if (manager != nullptr && !Managed::IsNullOrEmpty(pageName))
        manager->TryShowPage(pageName, true);
}

void cUIOpenPage::RegisterManagedClass()
{
    Managed::ClassBuilder<cUIOpenPage>(kGameAssemblyFileName, "", "cUIOpenPage", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cUIOpenPage::OpenPage>("OpenPage")
        .Done();
}

cUIImageFromResources::cUIImageFromResources() : m_ResourcePath(Managed::StringNew("")) {}

void cUIImageFromResources::OnEnable()
{
    if (m_LoadOnEnable)
        Load();
}

void cUIImageFromResources::OnDisable()
{
    if (m_UnloadOnDisable)
        Unload();
}

void cUIImageFromResources::Load()
{
    // Leaving before the colour is touched keeps the image exactly as it was when there is no path
    // to load from.
    if (!m_RawImage || Managed::IsNullOrEmpty(m_ResourcePath))
        return;
    // The image's colour multiplies the texture, so white shows the texture unaltered.
    if (m_ResetColourToWhite)
        m_RawImage->set_color(OrvexEngine::Color::get_white());
    m_RawImage->set_texture(OrvexEngine::Resources::Load<OrvexEngine::Texture>(m_ResourcePath));
}

void cUIImageFromResources::Unload()
{
    if (!m_RawImage)
        return;
    // The texture is taken from the image, not looked up by path, so whatever the image shows at
    // this moment is what gets unloaded.
    OrvexEngine::Ref<OrvexEngine::Texture> texture = m_RawImage->get_texture();
    // An image without a texture also skips the sweep of unused assets below.
    if (!texture)
        return;
    OrvexEngine::Resources::UnloadAsset(texture);
    // Cleared before the sweep, so the image neither draws the unloaded texture nor counts as a
    // user of it.
    m_RawImage->set_texture(nullptr);
    if (m_CallUnloadAll)
        OrvexEngine::Resources::UnloadUnusedAssets();
}

void cUIImageFromResources::RegisterManagedClass()
{
    using namespace Managed;
    using C = cUIImageFromResources;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cUIImageFromResources", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RawImage", &C::m_RawImage)
        .Field("m_ResourcePath", &C::m_ResourcePath)
        .Field("m_LoadOnEnable", &C::m_LoadOnEnable)
        .Field("m_UnloadOnDisable", &C::m_UnloadOnDisable)
        .Field("m_CallUnloadAll", &C::m_CallUnloadAll)
        .Field("m_ResetColourToWhite", &C::m_ResetColourToWhite)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&C::Load>("Load")
        .Method<&C::Unload>("Unload")
        .Done();
}

// Looks for the text component on its own object and sets the style once; a style set by other
// code afterwards stays.
void cTextMeshProForceFontStyle::Start()
{
    m_TextMeshComponent = GetComponent<TMPro::TextMeshProUGUI>();
    if (m_TextMeshComponent)
        m_TextMeshComponent->set_fontStyle(m_ForceFontStyle);
}

void cTextMeshProForceFontStyle::RegisterManagedClass()
{
    using namespace Managed;
    using C = cTextMeshProForceFontStyle;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cTextMeshProForceFontStyle", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TextMeshComponent", &C::m_TextMeshComponent, kFieldPrivate | kFieldNotSerialized)
        .Field("m_ForceFontStyle", &C::m_ForceFontStyle)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Done();
}

// Only ever deactivates. With the iOS flag false, an object that other code activates is switched
// off again from its own OnEnable; with the flag true nothing is changed.
void cPlatformDependentEnable::RefreshState()
{
    if (RunningOnIOS() && !m_EnableFor_iOS)
        get_gameObject()->SetActive(false);
}

void cPlatformDependentEnable::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPlatformDependentEnable;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPlatformDependentEnable", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_EnableFor_iOS", &C::m_EnableFor_iOS)
        .Field("m_EnableFor_Android", &C::m_EnableFor_Android)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::RefreshState>("RefreshState")
        .Done();
}

// The pointer argument is unused: its type alone selects this overload for the enum. The slash in
// the name marks a type nested in its outer class.
void RegisterManagedClass(cPlatformDependentSprite::eSetupFor*)
{
    Managed::ClassBuilder<cPlatformDependentSprite::eSetupFor>(kGameAssemblyFileName, "", "cPlatformDependentSprite/eSetupFor",
                                                                nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void cPlatformDependentSprite::Refresh()
{
    if (m_SetupFor != NONE || !RunningOnIOS())
        return;
    // When either reference is missing, m_SetupFor stays NONE and the next enable tries again.
    if (m_ImageComponent && m_ImageFor_iOS)
    {
        m_ImageComponent->set_sprite(m_ImageFor_iOS);
        m_SetupFor = IOS;
    }
}

void cPlatformDependentSprite::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPlatformDependentSprite;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPlatformDependentSprite", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ImageComponent", &C::m_ImageComponent)
        .Field("m_ImageFor_iOS", &C::m_ImageFor_iOS)
        .Field("m_ImageFor_Android", &C::m_ImageFor_Android)
        .Field("m_SetupFor", &C::m_SetupFor, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Refresh>("Refresh")
        .Done();
}

#pragma once
// Small components that the UI's scene objects carry: a button's page opener, a raw image that holds a texture from the
// game's resources only while enabled, a forced text style, and the objects and sprites that
// depend on the platform (this player reports iOS, so the iOS choices apply).

#include "Platform/TextComponents/FontStyles.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"

#include <cstdint>

struct cUIOpenPage : OrvexEngine::MonoBehaviour
{
    // Wired to a button: tries the page through the UI manager (the result is dropped); an empty
    // name does nothing.
    void OpenPage(Managed::StringObject* pageName);

    static void RegisterManagedClass();
};

struct cUIImageFromResources : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::RawImage> m_RawImage;
    Managed::StringObject* m_ResourcePath = nullptr; // "" once constructed
    bool m_LoadOnEnable = true;
    bool m_UnloadOnDisable = true;
    bool m_CallUnloadAll = true;
    bool m_ResetColourToWhite = true;

    cUIImageFromResources();

    void OnEnable();
    void OnDisable();
    // The texture at m_ResourcePath into the image (none when there is no such resource).
    void Load();
    // Frees the image's texture and clears it, then (m_CallUnloadAll) every unused asset.
    void Unload();

    static void RegisterManagedClass();
};

struct cTextMeshProForceFontStyle : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TextMeshComponent;
    TMPro::FontStyles m_ForceFontStyle = TMPro::FontStyles::Normal;

    void Start();

    static void RegisterManagedClass();
};

struct cPlatformDependentEnable : OrvexEngine::MonoBehaviour
{
    bool m_EnableFor_iOS = true;
    bool m_EnableFor_Android = true; // the Android counterpart, not consulted on iOS

    void OnEnable() { RefreshState(); }
    void RefreshState();

    static void RegisterManagedClass();
};

struct cPlatformDependentSprite : OrvexEngine::MonoBehaviour
{
    enum eSetupFor : int32_t
    {
        NONE = 0,
        IOS = 1,
        ANDROID = 2,
    };

    OrvexEngine::Ref<OrvexEngine::UI::Image> m_ImageComponent;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_ImageFor_iOS;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_ImageFor_Android;
    eSetupFor m_SetupFor = NONE;

    void OnEnable() { Refresh(); }
    // Applies the platform's sprite once: later changes need a new component.
    void Refresh();

    static void RegisterManagedClass();
};
void RegisterManagedClass(cPlatformDependentSprite::eSetupFor*);

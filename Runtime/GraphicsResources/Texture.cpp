/*
 * Applies sampling settings to textures and keeps their environments and the engine-wide quality
 * state in step. A setter that sees a changed value stores it and calls the virtual ApplySettings,
 * which passes the settings to the device under the texture's ID, then gives each environment the
 * mip bias. Texture and environment point at each other, and the environment stores its index in
 * the texture's list, so adding, removing and clearing update both sides. SetAnisoLimit and
 * SetMasterTextureLimit change the shared state first and then walk the live textures, because the
 * settings and uploads are meant to run under the new values.
 */
#include "Runtime/GraphicsResources/Texture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cassert>

ORVEX_IMPLEMENT_OBJECT_CLASS(Texture)

namespace
{
// The object model cannot see this class: this module provides the class table's line 27.
const bool s_TextureProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{Texture::kClassID, &Texture::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

// A lost device: every texture is recreated from its data, its environments kept.
void ReloadTexturesAfterDeviceLoss()
{
    // The device can be lost before the class is registered; no search for textures is made then.
    if (ClassInfoById(Texture::kClassID) != nullptr)
        Texture::ReloadAll(true, true, false, true);
}

// The value is not used: the initialiser runs for its side effect, installing the hook during
// static initialisation.
const bool s_TextureReloadInstalled = [] {
    SetDeviceTextureReloadHook(&ReloadTexturesAfterDeviceLoss);
    return true;
}();

constexpr int kProceduralTextureClassID = 186;

// Shared by all textures of the process. The member initialisers are the start-up state that
// ResetQualityState goes back to, the two hooks excepted.
struct TextureQualityState
{
    int userMinAniso = 1;
    int userMaxAniso = 16;
    int anisoMode = kAnisoPerTexture;
    int masterTextureLimit = 0;
    Texture::ReloadNotice proceduralMaterials = nullptr;
    void (*markSpritesDirty)() = nullptr;
};

// Built on the first call, so a static initialiser in another module can install a hook whatever
// the initialisation order.
TextureQualityState& Quality()
{
    static TextureQualityState state;
    return state;
}

// Live textures in instance-ID order, procedural ones left out.
std::vector<Texture*> LiveTexturesForReload()
{
    // A snapshot of pointers, not owned: the reload loops walk this copy and not the object table
    // itself.
    std::vector<Object*> objects;
    FindObjectsOfType(Texture::kClassID, &objects, true);
    std::vector<Texture*> textures;
    textures.reserve(objects.size());
    for (Object* object : objects)
        if (object->GetClassID() != kProceduralTextureClassID)
            textures.push_back(static_cast<Texture*>(object));
    return textures;
}

void NotifyReloadListeners(bool unload, bool load)
{
    // Textures first, then procedural materials, then sprites.
    if (Quality().proceduralMaterials)
        Quality().proceduralMaterials(unload, load);
    if (Quality().markSpritesDirty)
        Quality().markSpritesDirty();
}
} // namespace

Texture::Texture(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Objects read without a device (tools, tests) have no ID until one exists.
    if (GfxDeviceExists())
        m_TexID = GetGfxDevice().CreateTextureID();
}

Texture::~Texture() = default;

template <class TransferFunction> void Texture::Transfer(TransferFunction& transfer)
{
    // The subclasses transfer the texture fields in their own order.
    Super::Transfer(transfer);
}

ORVEX_IMPLEMENT_TRANSFER(Texture)

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

void Texture::PrepareForDestroy()
{
    // Environments must never hold a destroyed texture, and the ID goes back on the main thread.
    if (m_TexID != 0 && GfxDeviceExists())
        GetGfxDevice().FreeTextureID(m_TexID);
    // Zero marks the ID as given back, so a second call frees nothing.
    m_TexID = 0;
    ClearTexEnvUsers();
    Super::PrepareForDestroy();
}

int Texture::GetActiveColorSpaceValue() const
{
    // The stored colour space counts only while the player runs in colour space 1; without player
    // settings the result is 0.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return (settings != nullptr && settings->m_ActiveColorSpace == 1) ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, TextureDimension(GetDimension()), HasMipMap(), GetActiveColorSpaceValue());
    for (TextureEnvUser* user : m_TexEnvUsers)
        user->SetTextureParam(m_TextureSettings.m_MipBias);
}

void Texture::SetFilterMode(int mode)
{
    // An unchanged value returns early and spares the device call and the walk over the
    // environments. ApplySettings is virtual, so a subclass with a second device texture updates
    // that one too. The setters below work the same way.
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::AddTexEnvUser(TextureEnvUser* user)
{
    assert(user != nullptr);
    // The index is taken before the push, so it names the slot the user is about to get. The user
    // must not still be in another texture's list: its only back reference is overwritten here.
    user->m_UserTexture = this;
    user->m_UserIndex = int(m_TexEnvUsers.size());
    m_TexEnvUsers.push_back(user);
}

void Texture::RemoveTexEnvUser(TextureEnvUser* user, int index)
{
    // The caller passes the user's current index, which makes removal constant time. With users A,
    // B, C, D, removing B at index 1 moves D there and leaves A, D, C; the order of the list is
    // not kept.
    assert(index >= 0 && size_t(index) < m_TexEnvUsers.size() && m_TexEnvUsers[size_t(index)] == user);
    TextureEnvUser* last = m_TexEnvUsers.back();
    m_TexEnvUsers[size_t(index)] = last;
    last->m_UserIndex = index;
    last->m_UserTexture = this;
    m_TexEnvUsers.pop_back();
    // Must come after the move: when the removed user is itself the last one, the lines above have
    // just written a back reference into it.
    user->m_UserTexture = nullptr;
    user->m_UserIndex = 0;
}

void Texture::ClearTexEnvUsers()
{
    for (TextureEnvUser* user : m_TexEnvUsers)
    {
        user->m_UserTexture = nullptr;
        user->m_UserIndex = 0;
    }
    // Swapping with a temporary also gives the list's memory back, which clear() would keep.
    std::vector<TextureEnvUser*>().swap(m_TexEnvUsers);
}

void Texture::NotifyTexEnvsOfUVScale()
{
    for (TextureEnvUser* user : m_TexEnvUsers)
        user->SetUVScale(m_UVScaleX, m_UVScaleY);
}

bool Texture::IsNPOTAllowed(bool hasMipMap)
{
    // Level 1 is enough without mips, while mips need level 2: at level 1 a mipmapped texture gets
    // false and one without mips gets true.
    const int level = GetGraphicsCaps().npotSupport;
    return hasMipMap ? level == 2 : level > 0;
}

void Texture::SetGlobalAnisoLimits(int minAniso, int maxAniso)
{
    Quality().userMinAniso = minAniso;
    Quality().userMaxAniso = maxAniso;
    if (minAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = Quality().userMinAniso;
    maxAniso = Quality().userMaxAniso;
}

int Texture::GetAnisoMode()
{
    return Quality().anisoMode;
}

void Texture::SetAnisoLimit(int mode, bool force)
{
    // force applies the limits again even when the mode is the same, for instance after
    // SetGlobalAnisoLimits has changed them directly.
    if (mode == Quality().anisoMode && !force)
        return;
    Quality().anisoMode = mode;
    if (mode == kAnisoDisable)
        SetGlobalAnisoLimits(1, 1);
    else if (mode == kAnisoForced)
        SetGlobalAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else
        SetGlobalAnisoLimits(1, kForcedMaxAniso);
    // Procedural textures are included here, unlike in the reloads, since only sampling settings
    // are applied and no data is reloaded.
    std::vector<Object*> textures;
    FindObjectsOfType(kClassID, &textures, false);
    for (Object* texture : textures)
        static_cast<Texture*>(texture)->ApplySettings();
}

int Texture::GetMasterTextureLimit()
{
    return Quality().masterTextureLimit;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadNow)
{
    if (limit == Quality().masterTextureLimit)
        return;
    // Stored before the loop, so uploads that read the limit see the new one. Without reloadNow
    // the textures stay as they are until something else uploads them.
    Quality().masterTextureLimit = limit;
    if (!reloadNow)
        return;
    for (Texture* texture : LiveTexturesForReload())
    {
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    NotifyReloadListeners(true, true);
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnload, bool keepTexEnvUsers)
{
    for (Texture* texture : LiveTexturesForReload())
    {
        // Each texture is unloaded and loaded before the next one is touched. Environments are
        // dropped only together with an unload; a pure load leaves them attached.
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnload);
            if (!keepTexEnvUsers)
                texture->ClearTexEnvUsers();
        }
        if (load)
            texture->UploadToGfxDevice();
    }
    NotifyReloadListeners(unload, load);
}

void Texture::ResetQualityState()
{
    TextureQualityState& state = Quality();
    // The hooks are installed once by other systems, so they are carried over the reset. Existing
    // textures are not applied again or reloaded here.
    const Texture::ReloadNotice procedural = state.proceduralMaterials;
    void (*sprites)() = state.markSpritesDirty;
    state = TextureQualityState();
    state.proceduralMaterials = procedural;
    state.markSpritesDirty = sprites;
}

void Texture::SetReloadNotices(ReloadNotice proceduralMaterials, void (*markSpritesDirty)())
{
    Quality().proceduralMaterials = proceduralMaterials;
    Quality().markSpritesDirty = markSpritesDirty;
}

void Texture::SetSpritesReloadNotice(void (*markSpritesDirty)())
{
    Quality().markSpritesDirty = markSpritesDirty;
}

void Texture::SetProceduralReloadNotice(ReloadNotice proceduralMaterials)
{
    Quality().proceduralMaterials = proceduralMaterials;
}

/*
 * Supplies the screenshot writer with live textures and the global anisotropy limits.
 * InstallScreenshotTextureSource fills a table of three functions, and an enlarged capture later
 * calls back through it. Each collection wraps the textures found in small adapters that hold an
 * instance ID rather than a pointer, and every adapter call except the ID getter looks the texture
 * up again. The adapters are owned by one static list that the next collection empties, so callers
 * must drop their old pointers before collecting again.
 */
#include "Runtime/PlayerAndLoading/Player/ScreenshotTextures.h"

#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"

#include <memory>

namespace
{
class LiveScreenshotTexture final : public ScreenshotTexture
{
public:
    explicit LiveScreenshotTexture(int32_t instanceID) : m_InstanceID(instanceID) {}
    int32_t GetInstanceID() const override { return m_InstanceID; }
    bool HasMipMaps() const override
    {
        const Texture* texture = Find();
        return texture != nullptr && texture->HasMipMap();
    }
    int32_t GetDimension() const override
    {
        const Texture* texture = Find();
        return texture != nullptr ? texture->GetDimension() : 0;
    }
    float GetMipMapBias() const override
    {
        const Texture* texture = Find();
        return texture != nullptr ? texture->GetSettings().m_MipBias : 0.0f;
    }
    void SetMipMapBias(float bias) override
    {
        // Stored only: the writer applies the settings itself once it has set the bias.
        if (Texture* texture = Find())
            texture->GetSettingsForEdit().m_MipBias = bias;
    }
    void ApplySettings() override
    {
        if (Texture* texture = Find())
            texture->ApplySettings();
    }

private:
    // The texture may have been destroyed since it was collected.
    Texture* Find() const
    {
        // The class is checked as well as the ID, because the static_cast is valid only when the
        // object found derives from Texture.
        Object* object = FindObjectInMemory(m_InstanceID);
        return (object != nullptr && object->IsDerivedFromClassID(Texture::kClassID)) ? static_cast<Texture*>(object) : nullptr;
    }
    int32_t m_InstanceID;
};

std::vector<std::unique_ptr<LiveScreenshotTexture>>& CollectedScreenshotTextures()
{
    static std::vector<std::unique_ptr<LiveScreenshotTexture>> collected;
    return collected;
}
} // namespace

void CollectScreenshotTextures(std::vector<ScreenshotTexture*>& out)
{
    out.clear();
    std::vector<Object*> textures;
    // With no class info for Texture the search is skipped, and both lists end up empty.
    if (ClassInfoById(Texture::kClassID) != nullptr)
        FindObjectsOfType(Texture::kClassID, &textures, true);
    auto& collected = CollectedScreenshotTextures();
    collected.clear();
    collected.reserve(textures.size());
    for (Object* texture : textures)
    {
        // Each adapter is its own heap object, so the raw pointer put in out does not depend on
        // where the vector keeps its elements.
        collected.push_back(std::make_unique<LiveScreenshotTexture>(texture->GetInstanceID()));
        out.push_back(collected.back().get());
    }
}

void InstallScreenshotTextureSource()
{
    ScreenshotTextureSource source;
    source.CollectTextures = &CollectScreenshotTextures;
    source.GetAnisoLimits = [](int32_t& minimum, int32_t& maximum)
    {
        int minAniso = 1, maxAniso = 16;
        Texture::GetGlobalAnisoLimits(minAniso, maxAniso);
        minimum = minAniso;
        maximum = maxAniso;
    };
    source.SetAnisoLimits = [](int32_t minimum, int32_t maximum) { Texture::SetGlobalAnisoLimits(minimum, maximum); };
    // Passing the address of a local is fine here because the writer copies the table.
    SetScreenshotTextureSource(&source);
}

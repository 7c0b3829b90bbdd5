#pragma once
// Material (class ID 21): a shader with saved property values and keywords. It keeps two copies of
// its values: the saved maps (what the player data stores, kept through shader changes, colours as
// authored) and a live property sheet holding exactly what the current shader declares, in the
// form the device reads (linear colours in a linear-space project). Every draw binds one of its
// passes through SetPass. Main thread only.

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct GlobalShaderState;
class Shader;
class Texture;
struct VertexChannelBindings;

// A saved texture property: tiling, offset and the texture (0: none).
struct SavedTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    static const char* GetTypeString() { return "OrvexTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The saved values, ordered by property id (not by name).
struct SavedMaterialProperties
{
    std::map<FastPropertyName, SavedTexEnv> m_TexEnvs;
    std::map<FastPropertyName, float> m_Floats;
    std::map<FastPropertyName, ColorRGBAf> m_Colors;

    static const char* GetTypeString() { return "OrvexPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Material : public NamedObject
{
    ORVEX_OBJECT_CLASS(Material, NamedObject, 21, false)
    ORVEX_DECLARE_TRANSFER
public:
    Material(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Material() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void Reset() override;
    int GetExtraMemorySize() const override;

    // Creation and copies. Every material made here gets a run-time instance ID.
    static Material* NewMaterialObject(int afterLoadMode, MemLabelIdentifier label);
    // Named after the shader, keywords empty, queue -1, sheet built.
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    // The source's name, shader and saved values (not its keywords or queue), sheet built.
    static Material* CreateCopy(const Material& source, int hideFlags);
    // The renderer's private copy of a material: itself when it already is one for that renderer
    // (instance ID 0 for none). Logs the edit-mode leak warning unless silent.
    static Material* InstantiateForRenderer(Material* material, int32_t rendererInstanceID, bool silent);
    // The copy of a procedural material (class 185) that InstantiateForRenderer starts from; the
    // procedural layer installs it (null: such materials are copied as plain materials).
    using ProceduralCloneHook = Material* (*)(Material* source);
    static void SetProceduralCloneHook(ProceduralCloneHook hook);
    // One shaderless material for the whole run.
    static Material* GetDefaultMaterial();
    // A material of "Standard" (or the error shader); made again after it was destroyed.
    static Material* GetDefaultStandardMaterial();
    // Entries of source whose id target lacks join target; floats, then colours, then textures.
    static void MergeSavedProperties(SavedMaterialProperties& target, const SavedMaterialProperties& source);
    // Replaces the saved maps and the sheet by copies of the other's; shader and keywords stay.
    void CopyPropertiesFromMaterial(Material& other);

    // Shader and sheet.
    void SetShader(Shader* shader);
    // The shader, or the error shader when the reference does not resolve.
    Shader* GetShader() const;
    Shader* GetShaderOrError() const { return GetShader(); }
    // The resolved reference only (null when it does not resolve).
    Shader* GetOwnShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // Rebuilds the sheet from the shader's defaults and the saved values; null without a compiled form.
    ShaderLab::PropertySheet* BuildPropertySheet();
    // Drops the sheet; the next use rebuilds it.
    void InvalidatePropertySheet();
    bool HasProperty(int32_t id);
    // The live sheet, built first when missing (null when the shader has no compiled form).
    ShaderLab::PropertySheet* GetPropertySheet();
    const ShaderLab::PropertySheet* GetPropertySheetIfBuilt() const { return m_Properties; }

    // Properties by property id.
    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, const ColorRGBAf& color);
    void SetColorComponent(int32_t id, int channel, float value);
    void SetMatrix(int32_t id, const Matrix4x4f& value);
    void SetTexture(int32_t id, Texture* texture);
    void SetTextureOffset(int32_t id, const Vector2f& offset);
    void SetTextureScale(int32_t id, const Vector2f& scale);
    // Word 0-3: scale x, scale y, offset x, offset y.
    void SetTexEnvWord(int32_t id, int word, float value);
    float GetFloat(int32_t id);
    ColorRGBAf GetColor(int32_t id);
    Texture* GetTexture(int32_t id) const;

    // Keywords.
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    void SetShaderKeywordsFromString(const char* text);
    // An equal set changes nothing, not even the string's order.
    void SetKeywordSet(const ShaderKeywordSet& set);
    const ShaderKeywordSet& GetKeywordSet() const { return m_ShaderKeywordSet; }
    const std::string& GetShaderKeywordsString() const { return m_ShaderKeywords; }
    std::vector<std::string> GetKeywordNames() const;
    std::vector<std::string> GetShaderKeywords() const { return GetKeywordNames(); }
    void SetKeywordNames(const std::vector<std::string>& names);
    void SetShaderKeywords(const std::vector<std::string>& names) { SetKeywordNames(names); }

    // Queue.
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    int32_t GetActualRenderQueue() const;

    // CRC-32 of the shader, keywords and saved values: equal content, equal CRC.
    uint32_t ComputeCRC() const;
    // The unused-asset collection's step for materials: the shader and every saved texture, each
    // handed to the collection's marking function (the collection lives in a higher layer).
    using MarkInstanceIDFunction = void (*)(int32_t instanceID, void* collector);
    static void MarkDependencies(const Material& material, MarkInstanceIDFunction mark, void* collector);
    // Every loaded material drops its sheet (the player's manager clean-up).
    static void InvalidateAllPropertySheets();
    // Every loaded material recomputes its hashes before its next pass (all shaders were re-parsed).
    static void MarkAllHashesDirty();

    // Pass setup. The state's keywords get the material's for the pass and their words back
    // afterwards. Answers the pass's vertex channels, or null when nothing was applied.
    const VertexChannelBindings* SetPass(int passIndex, GlobalShaderState& state, int subShaderIndex);
    const VertexChannelBindings* SetPassWithShader(int passIndex, Shader* shader, GlobalShaderState& state,
                                                   int subShaderIndex);
    const VertexChannelBindings* SetShadowCasterPass(Shader* shader, GlobalShaderState& state, int subShaderIndex);
    int GetPassCount() const;
    std::string GetTagValue(const char* tagName, bool activeSubShaderOnly, const std::string& defaultValue) const;
    void UpdateStateHashes();
    void MarkHashesIfStateProperty(int32_t id);

    uint32_t GetStateKeyHash() const { return m_StateKeyHash; }
    // After recomputing dirty hashes (the shadow-map renderer groups casters by it).
    uint32_t GetShadowCasterHash();
    bool GetHashesDirty() const { return m_HashesDirty; }
    bool GetPropertiesChanged() const { return m_PropertiesChanged.changed != 0; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    int32_t GetOwnerRendererInstanceID() const { return m_OwnerRenderer; }

    const SavedMaterialProperties& GetSavedProperties() const { return m_SavedProperties; }
    SavedMaterialProperties& GetSavedPropertiesForEdit() { return m_SavedProperties; }

private:
    void ResetWithShader(Shader* shader);
    void ReleaseSheet();
    void EnsureSheet();
    void AddMissingSavedProperties();
    void ApplySavedPropertiesToSheet();
    void AfterPropertyChange(int32_t id);
    void KeywordsChanged();

    PPtr<Shader> m_Shader;
    ShaderLab::PropertySheet* m_Properties = nullptr;
    PropertySheetChangeRecord m_PropertiesChanged;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    SavedMaterialProperties m_SavedProperties;
    std::string m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKeyHash = 0;
    uint32_t m_LightmapFlags = 5;
    bool m_HashesDirty = false;
};

// The conversions a colour property goes through between the saved (gamma) form and the sheet:
// only in a linear-space project (the player settings' value read at each call).
float MaterialColorToSheet(float value);
float MaterialColorFromSheet(float value);

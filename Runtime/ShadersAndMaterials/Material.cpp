/*
 * Keeps a material's serialized values next to a property sheet built from its shader, and hands
 * that sheet to the shader's passes for drawing. The saved values stay as authored, while the
 * sheet holds colour properties converted for the project's colour space. Loading, shader changes
 * and first use go through one rebuild: shader defaults, missing saved entries, saved values laid
 * over the defaults, then the state hashes. Setters write through to the sheet and to an existing
 * saved entry, and mark the hashes dirty when the shader's state reads the property. The pass
 * calls refresh dirty hashes before applying.
 */
#include "Runtime/ShadersAndMaterials/Material.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <set>

// A saved property's key is stored as its name and interned to its id on reading.
template <> struct SerializeTraits<FastPropertyName> : SerializeTraitsBase<FastPropertyName>
{
    static constexpr size_t kMinStreamSize = 4;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const FastPropertyName* = nullptr) { return "FastPropertyName"; }
    template <class TransferFunction> static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        std::string name;
        // An invalid name is written as an empty string, so GetName is not asked about an id that
        // has no name.
        if (!transfer.IsReading() && data.IsValid())
            name = data.GetName();
        transfer.Transfer(name, "name");
        if (transfer.IsReading())
            data.Init(name.c_str());
    }
};

ORVEX_IMPLEMENT_OBJECT_CLASS(Material)

namespace
{
// The object model cannot see this class: this module provides the class table's line 21.
const bool s_MaterialProvided = [] {
    // The registration runs as a side effect of initializing this constant during static
    // initialization; the returned value only gives the constant something to hold.
    ProvideEngineClassRegistration(ClassRegistration{Material::kClassID, &Material::RegisterClass, nullptr, nullptr,
                                                     nullptr});
    return true;
}();

constexpr int kProceduralMaterialClassID = 185;
constexpr int kDefaultMaterialHideFlags = 61;

bool IsLinearProject()
{
    return PlayerSettingsValue() == kLinearColorSpace;
}

// The class check comes before the cast because the ID may resolve to an object of another type.
// Such an ID gives null, just like one that resolves to nothing.
Shader* ResolveShader(int32_t instanceID)
{
    Object* object = PPtrDereference(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(Shader::kClassID) ? static_cast<Shader*>(object)
                                                                                : nullptr;
}

Texture* ResolveTexture(int32_t instanceID)
{
    Object* object = PPtrDereference(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(Texture::kClassID) ? static_cast<Texture*>(object)
                                                                                 : nullptr;
}

// Wraps an already interned id without touching the name table, so the saved maps, which are keyed
// by FastPropertyName, can be searched with the plain ids used by the sheet.
FastPropertyName PropertyName(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}

// A missing sheet counts as "not a colour", so the value is then handed back unconverted.
bool IsColorIn(const ShaderLab::PropertySheet* sheet, int32_t id)
{
    return sheet != nullptr && sheet->IsColorProperty(PropertyName(id));
}

// A colour property's value as the sheet holds it; anything else unchanged.
float FloatToSheet(const ShaderLab::PropertySheet& sheet, int32_t id, float value)
{
    return sheet.IsColorProperty(PropertyName(id)) ? MaterialColorToSheet(value) : value;
}

// Alpha is coverage rather than light, so it passes through unconverted even for a colour
// property. GetColor mirrors this on the way back.
Vector4f ColorToSheet(const ShaderLab::PropertySheet& sheet, int32_t id, const ColorRGBAf& color)
{
    if (!sheet.IsColorProperty(PropertyName(id)))
        return Vector4f(color.r, color.g, color.b, color.a);
    return Vector4f(MaterialColorToSheet(color.r), MaterialColorToSheet(color.g), MaterialColorToSheet(color.b),
                    color.a);
}

// Feeds the raw bytes of the value, so callers pass single floats, ids and the keyword words one
// by one. A whole struct could bring padding bytes with it and make equal materials differ.
template <class Value> void CrcAppend(uint32_t& crc, const Value& value)
{
    // The engine runs little-endian only, so memory order is the stored order.
    static_assert(std::endian::native == std::endian::little);
    crc = Crc32Update(crc, &value, sizeof(value));
}

struct DefaultMaterialIDs
{
    int32_t defaultMaterial = 0;
    int32_t defaultStandardMaterial = 0;
};

// Created on the first call. An id of 0 means that the default material has not been made yet.
DefaultMaterialIDs& DefaultMaterials()
{
    static DefaultMaterialIDs ids;
    return ids;
}

// An entry already in the target wins, because emplace leaves an existing key alone. Target {7:
// 1.0} merged with source {7: 2.0, 9: 3.0} becomes {7: 1.0, 9: 3.0}.
template <class Map> void MergeMap(Map& target, const Map& source)
{
    for (const auto& entry : source)
        target.emplace(entry.first, entry.second);
}
} // namespace

// Authored values are in gamma space. In a linear project 0.5 goes into the sheet as roughly 0.21;
// in any other project it stays 0.5.
float MaterialColorToSheet(float value)
{
    return IsLinearProject() ? GammaToLinearSpace(value) : value;
}

// Exact counterpart of MaterialColorToSheet: the getters use it so that callers see the authored
// value again, apart from float rounding. Both must test the same project setting.
float MaterialColorFromSheet(float value)
{
    return IsLinearProject() ? LinearToGammaSpace(value) : value;
}

template <class TransferFunction> void SavedTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template <class TransferFunction> void SavedMaterialProperties::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if (transfer.IsReading())
    {
        // Reading replaces what was there.
        m_TexEnvs.clear();
        m_Floats.clear();
        m_Colors.clear();
    }
    transfer.Transfer(m_TexEnvs, "m_TexEnvs");
    transfer.Transfer(m_Floats, "m_Floats");
    transfer.Transfer(m_Colors, "m_Colors");
}

Material::Material(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    // The sheet is reference counted and may outlive the material, so it is let go here rather
    // than deleted.
    ReleaseSheet();
}

template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Shader, "m_Shader");
    // Only the text form of the keywords is stored. The keyword set, the sheet and the hashes are
    // derived data, made again in AfterLoad.
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

ORVEX_IMPLEMENT_TRANSFER(Material)

void Material::PrepareForDestroy()
{
    // The textures keep lists of their environments: none may point into a sheet that goes.
    if (m_Properties != nullptr)
        m_Properties->DetachTextures();
    Super::PrepareForDestroy();
}

void Material::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // The set must be parsed before the build, because the build ends by computing the shadow
    // caster hash from it.
    ShaderKeywordSet::FromString(m_ShaderKeywords.c_str(), m_ShaderKeywordSet);
    BuildPropertySheet();
}

void Material::Reset()
{
    Super::Reset();
    ResetWithShader(GetOwnShader());
}

// Emptying the saved maps before the build is what makes this a reset: with no saved entry left to
// win, each value comes from the shader's defaults. A queue of -1 leaves the choice to the shader.
void Material::ResetWithShader(Shader* shader)
{
    m_CustomRenderQueue = -1;
    ReleaseSheet();
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    m_Shader.SetInstanceID(shader != nullptr ? shader->GetInstanceID() : 0);
    // With neither a shader nor the error shader there is nothing to build from. The material then
    // stays without a sheet, and a later use tries again.
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    ShaderKeywordSet::FromString(m_ShaderKeywords.c_str(), m_ShaderKeywordSet);
    BuildPropertySheet();
}

int Material::GetExtraMemorySize() const
{
    return Super::GetExtraMemorySize() + (m_Properties != nullptr ? int(m_Properties->GetMemorySize()) : 0);
}

// Does nothing without a sheet, so callers need not check first. The notification has to be
// cleared before Release, since this may be the last reference and the sheet may be gone
// afterwards.
void Material::ReleaseSheet()
{
    if (m_Properties == nullptr)
        return;
    // The render thread may still hold the sheet; it must not report to a material that let go.
    m_Properties->SetOwnerNotification(nullptr);
    m_Properties->Release();
    m_Properties = nullptr;
}

// The order matters: constructor, instance ID, Reset, AfterLoad. Reset and AfterLoad each build a
// sheet, the second replacing the first, so callers that want another shader or other values must
// set them and build again, or drop the sheet.
Material* Material::NewMaterialObject(int afterLoadMode, MemLabelIdentifier label)
{
    void* memory = AllocateObjectMemory(sizeof(Material), label);
    Material* material = new (memory) Material(label, kCreateObjectDefault);
    Object::AllocateInstanceID(material);
    material->Reset();
    material->AfterLoad(afterLoadMode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = NewMaterialObject(4, kMemBaseObject);
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    // The reference is set directly and the sheet built right after it, because the one from
    // NewMaterialObject belongs to the previous shader. With a null shader the build falls back on
    // the error shader.
    material->m_Shader.SetInstanceID(shader != nullptr ? shader->GetInstanceID() : 0);
    material->BuildPropertySheet();
    return material;
}

// Takes the name, the shader and the saved values; the keywords and the custom queue stay those of
// a new material. Textures are shared with the source, since only references to them are copied.
Material* Material::CreateCopy(const Material& source, int hideFlags)
{
    Material* material = NewMaterialObject(4, kMemBaseObject);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // The new material's maps hold only what its first build added; the copy takes the source's.
    material->m_SavedProperties = SavedMaterialProperties();
    MergeSavedProperties(material->m_SavedProperties, source.m_SavedProperties);
    material->BuildPropertySheet();
    return material;
}

// Fills gaps only: a value the target already has is kept. CreateCopy empties the target first,
// which turns the merge into a plain copy.
void Material::MergeSavedProperties(SavedMaterialProperties& target, const SavedMaterialProperties& source)
{
    MergeMap(target.m_Floats, source.m_Floats);
    MergeMap(target.m_Colors, source.m_Colors);
    MergeMap(target.m_TexEnvs, source.m_TexEnvs);
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    // Copying onto itself must stop here, because ReleaseSheet below would drop the very sheet
    // that is about to be cloned.
    if (&other == this)
        return;
    m_SavedProperties = other.m_SavedProperties;
    // This may build the other material's sheet, which is why the other material cannot be const.
    ShaderLab::PropertySheet* source = other.GetPropertySheet();
    ReleaseSheet();
    if (source != nullptr)
    {
        // The clone gets this material's notification in place of the source's, so that later
        // changes are reported to the material that owns the sheet. The shader reference and the
        // keywords stay as they were.
        m_Properties = ORVEX_NEW(ShaderLab::PropertySheet, kMemShader, *source);
        m_Properties->SetOwnerNotification(&m_PropertiesChanged);
    }
    m_PropertiesChanged.changed = 1;
    m_HashesDirty = true;
}

namespace
{
// Null until the procedural layer installs it; a procedural material is then instantiated as a
// plain one.
Material::ProceduralCloneHook s_ProceduralCloneHook = nullptr;
} // namespace

void Material::SetProceduralCloneHook(ProceduralCloneHook hook)
{
    s_ProceduralCloneHook = hook;
}

// Gives a renderer its own copy of a material, standing in the default standard material for null.
// The result can still be null when there is no material to copy or the clone hook returns none.
Material* Material::InstantiateForRenderer(Material* material, int32_t rendererInstanceID, bool silent)
{
    if (material == nullptr)
        material = GetDefaultStandardMaterial();
    if (material == nullptr)
        return nullptr;
    // The owner recorded on the copy makes repeated calls cheap. Renderer 12 asking again with its
    // own instance gets the same object back, while renderer 15 asking with that instance gets a
    // new copy.
    if (material->m_OwnerRenderer == rendererInstanceID)
        return material;
    // This only reports; the copy is made all the same.
    if (!silent && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          rendererInstanceID);

    // A procedural material (class 185) is copied by its own clone, which the procedural layer
    // installs; the material part is copied here for both.
    Material* copy = (material->GetClassID() == kProceduralMaterialClassID && s_ProceduralCloneHook != nullptr)
                         ? s_ProceduralCloneHook(material)
                         : NewMaterialObject(4, kMemBaseObject);
    if (copy == nullptr)
        return nullptr;
    // The suffix is added on each copy, so an instance of "Wood (Instance)" is named "Wood
    // (Instance) (Instance)".
    const std::string name = std::string(material->GetName()) + " (Instance)";
    copy->SetName(name.c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerRenderer = rendererInstanceID;
    // A new material already has a sheet of its own, which must be released before the pointer is
    // overwritten, or its reference would leak.
    copy->ReleaseSheet();
    if (material->m_Properties != nullptr)
    {
        // Cloning the live sheet keeps values that exist only there, such as matrices, which a
        // rebuild from the saved properties would lose. If the source has no sheet, the copy
        // builds one on first use.
        copy->m_Properties = ORVEX_NEW(ShaderLab::PropertySheet, kMemShader, *material->m_Properties);
        copy->m_Properties->SetOwnerNotification(&copy->m_PropertiesChanged);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // The hashes stay valid for the copy because shader, keywords and sheet contents are the same.
    // The dirty flag goes with them, so stale hashes are not mistaken for current ones.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_StateKeyHash = material->m_StateKeyHash;
    copy->m_HashesDirty = material->m_HashesDirty;
    return copy;
}

// Made without a shader, so it draws with the error shader. The class check guards against the
// remembered ID now belonging to some other object.
Material* Material::GetDefaultMaterial()
{
    int32_t& id = DefaultMaterials().defaultMaterial;
    if (Object* existing = FindObjectInMemory(id); existing != nullptr && existing->GetClassID() == kClassID)
        return static_cast<Material*>(existing);
    Material* material = CreateMaterial(nullptr, kDefaultMaterialHideFlags);
    id = material->GetInstanceID();
    return material;
}

Material* Material::GetDefaultStandardMaterial()
{
    // Kept as an instance ID: a destroyed one is made again.
    int32_t& id = DefaultMaterials().defaultStandardMaterial;
    if (Object* existing = FindObjectInMemory(id); existing != nullptr && existing->GetClassID() == kClassID)
        return static_cast<Material*>(existing);
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Standard") : nullptr;
    // Without a mapper, or when it does not know the name, the error shader stands in. If that is
    // missing too, CreateMaterial accepts null.
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = CreateMaterial(shader, kDefaultMaterialHideFlags);
    id = material->GetInstanceID();
    return material;
}

// Saved values survive a change of shader: those whose names the new shader also has are laid over
// its defaults, and the rest wait in the saved maps for a shader that has them.
void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader.SetInstanceID(0);
        return;
    }
    m_Shader.SetInstanceID(shader->GetInstanceID());
    BuildPropertySheet();
    m_PropertiesChanged.changed = 0;
}

Shader* Material::GetOwnShader() const
{
    return ResolveShader(m_Shader.GetInstanceID());
}

Shader* Material::GetShader() const
{
    Shader* shader = GetOwnShader();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

// Always starts by dropping the old sheet, so pointers obtained earlier become stale. Returns null
// while the shader has no compiled form; the material then has no sheet, and the next EnsureSheet
// tries again.
ShaderLab::PropertySheet* Material::BuildPropertySheet()
{
    ReleaseSheet();
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetCompiledShader() == nullptr)
        return nullptr;
    // The material takes over the reference that comes with the new sheet, and ReleaseSheet gives
    // it back.
    m_Properties = shader->CreatePropertySheetFromDefaults();
    if (m_Properties == nullptr)
        return nullptr;
    m_Properties->SetOwnerNotification(&m_PropertiesChanged);
    // The order is fixed. Missing entries are read while the sheet still holds pure defaults,
    // saved values are then written over them, and the hashes come last because they read the
    // final contents.
    AddMissingSavedProperties();
    ApplySavedPropertiesToSheet();
    UpdateStateHashes();
    return m_Properties;
}

// Needs a sheet that still holds the shader's defaults, not yet converted. If it ran after
// ApplySavedPropertiesToSheet in a linear project, a colour of 0.5 would be saved as about 0.21,
// and the next build would convert it again to about 0.04.
void Material::AddMissingSavedProperties()
{
    const ShaderLab::PropertySheet& sheet = *m_Properties;
    for (const auto& [id, value] : sheet.GetFloatsMap())
        m_SavedProperties.m_Floats.emplace(PropertyName(id), value);

    // A texture's derived vectors are the sheet's business, never saved colours.
    std::set<const Vector4f*> derived;
    // The derived vectors are recognized by address, not by name: the texture entry points at the
    // elements of the same vectors map that is walked below. A null pointer in the set does no
    // harm, since no element has that address.
    for (const auto& [id, property] : sheet.GetTexEnvsMap())
    {
        derived.insert(property.scaleOffsetValue);
        derived.insert(property.texelSizeValue);
        derived.insert(property.hdrValue);
    }
    for (const auto& [id, value] : sheet.GetVectorsMap())
        if (derived.count(&value) == 0)
            m_SavedProperties.m_Colors.emplace(PropertyName(id), ColorRGBAf(value.x, value.y, value.z, value.w));

    for (const auto& [id, property] : sheet.GetTexEnvsMap())
    {
        // A saved environment is kept whole; defaults are not mixed into it.
        if (m_SavedProperties.m_TexEnvs.count(PropertyName(id)) != 0)
            continue;
        // Only scale and offset are taken from the shader's default. The texture reference stays
        // empty, so a default texture is not recorded as if it had been assigned to the material.
        SavedTexEnv saved;
        if (property.texEnv != nullptr)
        {
            saved.m_Scale = Vector2f(property.texEnv->m_Scale[0], property.texEnv->m_Scale[1]);
            saved.m_Offset = Vector2f(property.texEnv->m_Offset[0], property.texEnv->m_Offset[1]);
        }
        m_SavedProperties.m_TexEnvs.emplace(PropertyName(id), saved);
    }
}

// Walks the sheet, not the saved maps, so a saved value that this shader does not declare is
// skipped and stays saved. Colours are converted here, on their way into the sheet.
void Material::ApplySavedPropertiesToSheet()
{
    ShaderLab::PropertySheet& sheet = *m_Properties;
    // Setting an existing entry changes it in place, so the walks stay valid.
    for (const auto& [id, value] : sheet.GetFloatsMap())
    {
        const auto saved = m_SavedProperties.m_Floats.find(PropertyName(id));
        if (saved != m_SavedProperties.m_Floats.end())
            sheet.SetFloat(PropertyName(id), FloatToSheet(sheet, id, saved->second));
    }
    // The ids are collected first, for vectors here and textures below, so that the writes cannot
    // disturb a walk over the map being written.
    std::vector<int32_t> vectorIDs;
    vectorIDs.reserve(sheet.GetVectorsMap().size());
    for (const auto& entry : sheet.GetVectorsMap())
        vectorIDs.push_back(entry.first);
    for (int32_t id : vectorIDs)
    {
        const auto saved = m_SavedProperties.m_Colors.find(PropertyName(id));
        if (saved != m_SavedProperties.m_Colors.end())
            sheet.SetVector(PropertyName(id), ColorToSheet(sheet, id, saved->second));
    }
    std::vector<int32_t> textureIDs;
    textureIDs.reserve(sheet.GetTexEnvsMap().size());
    for (const auto& entry : sheet.GetTexEnvsMap())
        textureIDs.push_back(entry.first);
    for (int32_t id : textureIDs)
    {
        const auto saved = m_SavedProperties.m_TexEnvs.find(PropertyName(id));
        if (saved == m_SavedProperties.m_TexEnvs.end())
            continue;
        const SavedTexEnv& env = saved->second;
        // A reference that no longer resolves to a texture is passed as null, while its scale and
        // offset still apply.
        sheet.SetTextureWithScaleOffset(PropertyName(id), ResolveTexture(env.m_Texture.GetInstanceID()),
                                        env.m_Scale.x, env.m_Scale.y, env.m_Offset.x, env.m_Offset.y);
    }
}

// Drops the sheet without building a new one; the next access or pass does that from the saved
// values. Whatever lived only in the sheet, such as a matrix, is lost.
void Material::InvalidatePropertySheet()
{
    ReleaseSheet();
    m_PropertiesChanged.changed = 1;
}

// May leave the sheet null when there is no compiled shader, so callers still have to check it.
void Material::EnsureSheet()
{
    if (m_Properties == nullptr)
        BuildPropertySheet();
}

// The pointer is borrowed: the material keeps the reference, and any rebuild or invalidation makes
// it stale.
ShaderLab::PropertySheet* Material::GetPropertySheet()
{
    EnsureSheet();
    return m_Properties;
}

bool Material::HasProperty(int32_t id)
{
    EnsureSheet();
    return m_Properties != nullptr && m_Properties->HasProperty(PropertyName(id));
}

// The two marks are separate. The change flag is set for each write and cleared by SetPass, while
// the hashes are marked only when the shader's state or its shadow caster reads this property.
void Material::AfterPropertyChange(int32_t id)
{
    m_PropertiesChanged.changed = 1;
    MarkHashesIfStateProperty(id);
}

void Material::SetFloat(int32_t id, float value)
{
    // The sheet must exist before the saved entry is looked up, because building it is what adds
    // entries for the shader's properties. An id without a saved entry reaches the sheet only and
    // is gone after the next rebuild.
    EnsureSheet();
    if (auto saved = m_SavedProperties.m_Floats.find(PropertyName(id)); saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (m_Properties != nullptr)
        m_Properties->SetFloat(PropertyName(id), FloatToSheet(*m_Properties, id, value));
    AfterPropertyChange(id);
}

void Material::SetColor(int32_t id, const ColorRGBAf& color)
{
    EnsureSheet();
    // The saved entry takes the authored colour and the sheet takes the converted one. Saving the
    // converted colour would convert it a second time at the next build.
    if (auto saved = m_SavedProperties.m_Colors.find(PropertyName(id)); saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (m_Properties != nullptr)
        m_Properties->SetVector(PropertyName(id), ColorToSheet(*m_Properties, id, color));
    AfterPropertyChange(id);
}

void Material::SetColorComponent(int32_t id, int channel, float value)
{
    // Rejected before anything is touched, since the channel indexes the four floats of the saved
    // colour directly.
    if (channel < 0 || channel > 3)
        return;
    EnsureSheet();
    if (auto saved = m_SavedProperties.m_Colors.find(PropertyName(id)); saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[channel] = value;
    if (m_Properties != nullptr)
        m_Properties->SetVectorComponent(PropertyName(id), channel, FloatToSheet(*m_Properties, id, value));
    AfterPropertyChange(id);
}

// Matrices have no saved form. The value lives in the sheet alone, so it is not serialized and
// does not survive a rebuild, though clones of the sheet carry it.
void Material::SetMatrix(int32_t id, const Matrix4x4f& value)
{
    EnsureSheet();
    if (m_Properties != nullptr)
        m_Properties->SetMatrix(PropertyName(id), value);
    AfterPropertyChange(id);
}

void Material::SetTexture(int32_t id, Texture* texture)
{
    EnsureSheet();
    if (auto saved = m_SavedProperties.m_TexEnvs.find(PropertyName(id)); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    Shader* shader = GetOwnShader();
    // Needs the material's own compiled shader, so a sheet built from the error shader does not
    // receive the texture. The saved reference above is kept either way and applied by the next
    // build.
    if (m_Properties != nullptr && shader != nullptr && shader->GetCompiledShader() != nullptr)
        m_Properties->SetTexture(PropertyName(id), texture);
    AfterPropertyChange(id);
}

void Material::SetTextureOffset(int32_t id, const Vector2f& offset)
{
    EnsureSheet();
    if (auto saved = m_SavedProperties.m_TexEnvs.find(PropertyName(id)); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (m_Properties != nullptr)
        m_Properties->SetTextureOffset(PropertyName(id), offset.x, offset.y);
    AfterPropertyChange(id);
}

void Material::SetTextureScale(int32_t id, const Vector2f& scale)
{
    EnsureSheet();
    if (auto saved = m_SavedProperties.m_TexEnvs.find(PropertyName(id)); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (m_Properties != nullptr)
        m_Properties->SetTextureScale(PropertyName(id), scale.x, scale.y);
    AfterPropertyChange(id);
}

void Material::SetTexEnvWord(int32_t id, int word, float value)
{
    if (word < 0 || word > 3)
        return;
    EnsureSheet();
    if (auto saved = m_SavedProperties.m_TexEnvs.find(PropertyName(id)); saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Words 0 and 1 are scale x and y, words 2 and 3 offset x and y. Word 3 therefore picks
        // the offset, and 3 % 2 = 1 picks its y.
        Vector2f& pair = word < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        pair[word % 2] = value;
    }
    if (m_Properties != nullptr)
        m_Properties->SetTextureWord(PropertyName(id), word, value);
    AfterPropertyChange(id);
}

// Reads the sheet, so values that were never saved are found too. A missing property gives 0, the
// same as a stored 0; HasProperty tells them apart.
float Material::GetFloat(int32_t id)
{
    EnsureSheet();
    if (m_Properties == nullptr)
        return 0.0f;
    const float* value = m_Properties->FindFloat(id);
    if (value == nullptr)
        return 0.0f;
    return IsColorIn(m_Properties, id) ? MaterialColorFromSheet(*value) : *value;
}

ColorRGBAf Material::GetColor(int32_t id)
{
    EnsureSheet();
    if (m_Properties == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f* value = m_Properties->FindVector(id);
    if (value == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (!IsColorIn(m_Properties, id))
        return ColorRGBAf(value->x, value->y, value->z, value->w);
    return ColorRGBAf(MaterialColorFromSheet(value->x), MaterialColorFromSheet(value->y),
                      MaterialColorFromSheet(value->z), value->w);
}

// Reads the saved map rather than the sheet, which lets it stay const and build nothing. Null can
// mean no saved entry, no texture assigned, or a reference that does not resolve to a texture.
Texture* Material::GetTexture(int32_t id) const
{
    const auto saved = m_SavedProperties.m_TexEnvs.find(PropertyName(id));
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return nullptr;
    return ResolveTexture(saved->second.m_Texture.GetInstanceID());
}

// The set is what changes; the text is written again from it so that serialization stores the same
// keywords. The hashes go stale because the shadow caster hash depends on the set.
void Material::KeywordsChanged()
{
    ShaderKeywordSet::ToString(m_ShaderKeywordSet, m_ShaderKeywords);
    m_HashesDirty = true;
}

void Material::EnableKeyword(const char* name)
{
    const int index = ShaderKeyword::Create(name);
    // Without this check, enabling a keyword that is already on would rewrite the text and force
    // the hashes to be computed again for nothing.
    if (m_ShaderKeywordSet.IsEnabled(index))
        return;
    m_ShaderKeywordSet.Enable(index);
    KeywordsChanged();
}

void Material::DisableKeyword(const char* name)
{
    const int index = ShaderKeyword::Create(name);
    if (!m_ShaderKeywordSet.IsEnabled(index))
        return;
    m_ShaderKeywordSet.Disable(index);
    KeywordsChanged();
}

void Material::SetShaderKeywordsFromString(const char* text)
{
    // Parsed into a temporary set first, so SetKeywordSet can compare it and leave text and hashes
    // alone when nothing changed.
    ShaderKeywordSet set;
    ShaderKeywordSet::FromString(text != nullptr ? text : "", set);
    SetKeywordSet(set);
}

void Material::SetKeywordSet(const ShaderKeywordSet& set)
{
    if (set == m_ShaderKeywordSet)
        return;
    m_ShaderKeywordSet = set;
    KeywordsChanged();
}

std::vector<std::string> Material::GetKeywordNames() const
{
    std::vector<std::string> names;
    ShaderKeywordSet::ToNames(m_ShaderKeywordSet, names);
    return names;
}

void Material::SetKeywordNames(const std::vector<std::string>& names)
{
    std::string joined;
    // The names go through the same text form as stored keywords, so the caller's order does not
    // matter.
    JoinSortedWithSpaces(names, joined);
    SetShaderKeywordsFromString(joined.c_str());
}

// Any custom queue from 0 up wins, so 0 is a real choice and only a negative value defers to the
// shader. Custom 3000 gives 3000; -1 gives the compiled shader's queue.
int32_t Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    const ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    // Between an unload and the next parse there is no form: the geometry queue then.
    return compiled != nullptr ? compiled->GetRenderQueue() : 2000;
}

// Covers the shader, the keywords and the saved values, but not the name, the custom queue or the
// lightmap flags. Instance IDs and interned property ids go in as numbers, so two runs may give
// different results for the same material.
uint32_t Material::ComputeCRC() const
{
    uint32_t crc = Crc32Begin();
    CrcAppend(crc, m_Shader.GetInstanceID());
    CrcAppend(crc, m_ShaderKeywordSet.words);
    for (const auto& [name, env] : m_SavedProperties.m_TexEnvs)
    {
        CrcAppend(crc, name.index);
        CrcAppend(crc, env.m_Scale.x);
        CrcAppend(crc, env.m_Scale.y);
        CrcAppend(crc, env.m_Offset.x);
        CrcAppend(crc, env.m_Offset.y);
        CrcAppend(crc, env.m_Texture.GetInstanceID());
    }
    for (const auto& [name, value] : m_SavedProperties.m_Floats)
    {
        CrcAppend(crc, name.index);
        CrcAppend(crc, value);
    }
    for (const auto& [name, color] : m_SavedProperties.m_Colors)
    {
        CrcAppend(crc, name.index);
        CrcAppend(crc, color.r);
        CrcAppend(crc, color.g);
        CrcAppend(crc, color.b);
        CrcAppend(crc, color.a);
    }
    return Crc32End(crc);
}

// IDs are reported without loading or resolving anything. An empty texture slot is reported as 0,
// so the callback has to cope with that value.
void Material::MarkDependencies(const Material& material, MarkInstanceIDFunction mark, void* collector)
{
    mark(material.m_Shader.GetInstanceID(), collector);
    for (const auto& entry : material.m_SavedProperties.m_TexEnvs)
        mark(entry.second.m_Texture.GetInstanceID(), collector);
}

// Sheets hold colours converted for the colour space in force when they were built, so they cannot
// outlive a change of it. Each material builds a new one on its next use.
void Material::InvalidateAllPropertySheets()
{
    std::vector<Object*> materials;
    FindObjectsOfType(kClassID, &materials, false);
    for (Object* object : materials)
        static_cast<Material*>(object)->InvalidatePropertySheet();
}

// The hashes also depend on the global shader state, which no material setter sees. Marking is
// cheap; the work is done when a hash is next needed.
void Material::MarkAllHashesDirty()
{
    std::vector<Object*> materials;
    FindObjectsOfType(kClassID, &materials, false);
    for (Object* object : materials)
        static_cast<Material*>(object)->m_HashesDirty = true;
}

const VertexChannelBindings* Material::SetPass(int passIndex, GlobalShaderState& state, int subShaderIndex)
{
    // Adds the material's keywords to the global set and has to stay alive until ApplyPass has
    // returned, as the pass is applied under the combined keywords.
    ShaderKeywordScope scope(state.keywords, m_ShaderKeywordSet);
    Shader* shader = GetShader();
    // Built before the hashes are checked, because without a sheet UpdateStateHashes leaves them
    // at 0.
    if (m_Properties == nullptr)
        BuildPropertySheet();
    if (m_HashesDirty)
        UpdateStateHashes();
    if (m_PropertiesChanged.changed != 0)
        m_PropertiesChanged.changed = 0;
    GetGfxDevice().AddSetPassCallStat();
    const uint32_t stateHash = m_StateKeyHash;
    if (m_Properties == nullptr)
        BuildPropertySheet();
    if (shader == nullptr)
        return nullptr;
    return shader->ApplyPass(subShaderIndex, passIndex, stateHash, m_Properties, state);
}

const VertexChannelBindings* Material::SetPassWithShader(int passIndex, Shader* shader, GlobalShaderState& state,
                                                         int subShaderIndex)
{
    // The material's own shader takes the full path in SetPass. Any other shader is applied below
    // with this material's keywords, state hash and sheet, the sheet still being the one built
    // from its own shader.
    if (shader == GetShader())
        return SetPass(passIndex, state, subShaderIndex);
    ShaderKeywordScope scope(state.keywords, m_ShaderKeywordSet);
    if (m_HashesDirty)
        UpdateStateHashes();
    const uint32_t stateHash = m_StateKeyHash;
    if (m_Properties == nullptr)
        BuildPropertySheet();
    if (shader == nullptr)
        return nullptr;
    return shader->ApplyPass(subShaderIndex, passIndex, stateHash, m_Properties, state);
}

const VertexChannelBindings* Material::SetShadowCasterPass(Shader* shader, GlobalShaderState& state,
                                                           int subShaderIndex)
{
    // The error shader counts as the material's own when its reference does not resolve, so
    // passing it in takes the first branch.
    Shader* own = GetShader();
    int passIndex = 0;
    if (shader == own)
    {
        ShaderKeywordScope scope(state.keywords, m_ShaderKeywordSet);
        if (shader == nullptr)
            return nullptr;
        ShaderLab::Pass* pass = shader->GetShadowCasterPassIndex(subShaderIndex, passIndex);
        if (m_Properties == nullptr)
            BuildPropertySheet();
        if (m_HashesDirty)
            UpdateStateHashes();
        GetGfxDevice().AddSetPassCallStat();
        // Checked only after sheet and hashes are up to date, so a shader without a caster pass
        // still leaves the material ready for its other passes.
        if (pass == nullptr)
            return nullptr;
        return pass->ApplyPass(int32_t(m_StateKeyHash), m_Properties, state, shader, passIndex);
    }
    GetGfxDevice().AddSetPassCallStat();
    ShaderKeywordScope scope(state.keywords, m_ShaderKeywordSet);
    if (m_HashesDirty)
        UpdateStateHashes();
    if (shader == nullptr)
        return nullptr;
    // The caster pass comes from the shader passed in, while keywords, sheet and state hash come
    // from this material.
    ShaderLab::Pass* pass = shader->GetShadowCasterPassIndex(subShaderIndex, passIndex);
    if (m_Properties == nullptr)
        BuildPropertySheet();
    if (pass == nullptr)
        return nullptr;
    return pass->ApplyPass(int32_t(m_StateKeyHash), m_Properties, state, shader, passIndex);
}

// Counts the passes of the active subshader only. When the material's reference does not resolve,
// these are the error shader's passes.
int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetCompiledShader() == nullptr)
        return 0;
    return shader->GetPassCount(shader->GetActiveSubShaderIndex());
}

std::string Material::GetTagValue(const char* tagName, bool activeSubShaderOnly, const std::string& defaultValue) const
{
    const int32_t nameID = ShaderLab::InternTagName(tagName);
    // Uses the material's own shader, so an unresolved reference gives the caller's default and
    // not a tag of the error shader.
    Shader* shader = GetOwnShader();
    if (shader == nullptr || shader->GetCompiledShader() == nullptr)
        return defaultValue;
    const int32_t valueID = shader->GetCompiledShader()->GetTag(nameID, activeSubShaderOnly);
    // A negative id means that the tag was not found.
    if (valueID < 0)
        return defaultValue;
    return ShaderLab::GetTagName(valueID);
}

void Material::UpdateStateHashes()
{
    // Cleared and marked up to date first, so that each early return below leaves a defined 0 and
    // the work is not repeated on every draw. A later build of the sheet calls this again.
    m_ShadowCasterHash = 0;
    m_StateKeyHash = 0;
    m_HashesDirty = false;
    // No error-shader stand-in here: an unresolved shader keeps hash 0.
    Shader* shader = GetOwnShader();
    if (shader == nullptr || m_Properties == nullptr)
        return;
    ShaderLab::CompiledShader* compiled = shader->GetCompiledShader();
    if (compiled == nullptr)
        return;
    const GlobalShaderState& globals = GetGlobalShaderState();
    if (const ShaderLab::Pass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash =
            uint32_t(compiled->ComputeShadowCasterHash(*caster, m_ShaderKeywordSet, m_Properties, globals));
    // The same hash is given to PrepareStates here and to ApplyPass when drawing, so it must be
    // computed first and from the same sheet contents. The casts between signed and unsigned keep
    // the bits: -1 is stored as 4294967295 and turns back into -1.
    m_StateKeyHash = uint32_t(compiled->ComputeStateHash(m_Properties, globals));
    compiled->PrepareStates(int32_t(m_StateKeyHash), m_Properties, globals);
}

void Material::MarkHashesIfStateProperty(int32_t id)
{
    Shader* shader = GetOwnShader();
    // Nothing needs marking without a sheet, since building one computes the hashes anyway.
    if (shader == nullptr || m_Properties == nullptr)
        return;
    if (const ShaderLab::Pass* caster = shader->GetShadowCasterPass())
    {
        const std::vector<int32_t>& read = caster->GetPropertyDependencies().names;
        // The binary search relies on this list being sorted by id. With {3, 8, 12}, writing
        // property 8 marks the hashes and writing 9 goes on to the state properties.
        if (std::binary_search(read.begin(), read.end(), id))
        {
            m_HashesDirty = true;
            return;
        }
    }
    const ShaderLab::CompiledShader* compiled = shader->GetCompiledShader();
    if (compiled == nullptr)
        return;
    const std::vector<int32_t>& stateIDs = compiled->GetStatePropertyIDs();
    // Searched one by one, so this list may be in any order.
    if (std::find(stateIDs.begin(), stateIDs.end(), id) != stateIDs.end())
        m_HashesDirty = true;
}

// Refreshes on demand, so it may run the whole hash update. The result is 0 when the shader does
// not resolve, has no shadow caster pass or there is no sheet.
uint32_t Material::GetShadowCasterHash()
{
    if (m_HashesDirty)
        UpdateStateHashes();
    return m_ShadowCasterHash;
}

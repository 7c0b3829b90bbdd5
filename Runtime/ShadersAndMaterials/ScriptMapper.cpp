/*
 * Finds shaders by name for the engine, from a serialized table that maps each shader to its name.
 * The reverse map, from name to shaders, is never stored but rebuilt after each read and each Add.
 * FindShader tries the name as given and then, through a fixed table, the present name of a
 * renamed shader.
 */
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <cassert>
#include <cstring>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ScriptMapper)

namespace
{
// The object model cannot see this class: this module provides the class table's line 94.
const bool s_ScriptMapperProvided = [] {
    // Runs while the module's static objects are set up. The bool exists only so that its
    // initialiser makes this call.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ScriptMapper));
    return true;
}();

// A transfer with this option skips the table unless the manager preloads its shaders.
constexpr uint32_t kSkipUnlessPreloaded = 0x02000000;

// Both names are string literals, so LookupRenamedShader can hand out the pointer without a copy.
struct RenamedShader
{
    const char* oldName;
    const char* currentName;
};

// Relies on the joining of adjacent literals, so NAME must be a literal itself: "Decal" gives
// {"Decal", "Legacy Shaders/Decal"}.
#define ORVEX_LEGACY(NAME) {NAME, "Legacy Shaders/" NAME}
// Names are compared exactly, so the leading space in entries such as " Glossy" is part of the
// name and must stay. If an old name were listed twice, the first entry would win.
const RenamedShader kRenamedShaders[] = {
    ORVEX_LEGACY("Diffuse"),
    ORVEX_LEGACY("Bumped Specular"),
    ORVEX_LEGACY("Bumped Diffuse"),
    ORVEX_LEGACY("VertexLit"),
    ORVEX_LEGACY("Parallax Specular"),
    ORVEX_LEGACY("Parallax Diffuse"),
    ORVEX_LEGACY("Specular"),
    ORVEX_LEGACY("Diffuse Detail"),
    ORVEX_LEGACY("Decal"),
    ORVEX_LEGACY("Reflective/Bumped Diffuse"),
    ORVEX_LEGACY("Reflective/VertexLit"),
    ORVEX_LEGACY("Reflective/Parallax Specular"),
    ORVEX_LEGACY("Reflective/Parallax Diffuse"),
    ORVEX_LEGACY("Reflective/Specular"),
    ORVEX_LEGACY("Reflective/Diffuse"),
    ORVEX_LEGACY("Reflective/Bumped VertexLit"),
    ORVEX_LEGACY("Reflective/Bumped Specular"),
    ORVEX_LEGACY("Reflective/Bumped Unlit"),
    ORVEX_LEGACY("Self-Illumin/Bumped Diffuse"),
    ORVEX_LEGACY("Self-Illumin/Parallax Specular"),
    ORVEX_LEGACY("Self-Illumin/Parallax Diffuse"),
    ORVEX_LEGACY("Self-Illumin/Specular"),
    ORVEX_LEGACY("Self-Illumin/Diffuse"),
    ORVEX_LEGACY("Self-Illumin/Bumped Specular"),
    ORVEX_LEGACY("Self-Illumin/VertexLit"),
    ORVEX_LEGACY("Transparent/Bumped Diffuse"),
    ORVEX_LEGACY("Transparent/VertexLit"),
    ORVEX_LEGACY("Transparent/Parallax Specular"),
    ORVEX_LEGACY("Transparent/Parallax Diffuse"),
    ORVEX_LEGACY("Transparent/Specular"),
    ORVEX_LEGACY("Transparent/Diffuse"),
    ORVEX_LEGACY("Transparent/Bumped Specular"),
    ORVEX_LEGACY("Transparent/Cutout/VertexLit"),
    ORVEX_LEGACY("Transparent/Cutout/Soft Edge Unlit"),
    ORVEX_LEGACY("Transparent/Cutout/Specular"),
    ORVEX_LEGACY("Transparent/Cutout/Diffuse"),
    ORVEX_LEGACY("Transparent/Cutout/Bumped Specular"),
    ORVEX_LEGACY("Transparent/Cutout/Bumped Diffuse"),
    ORVEX_LEGACY("Lightmapped/VertexLit"),
    ORVEX_LEGACY("Lightmapped/Diffuse"),
    ORVEX_LEGACY("Lightmapped/Specular"),
    ORVEX_LEGACY("Lightmapped/Bumped Diffuse"),
    ORVEX_LEGACY("Lightmapped/Bumped Specular"),
    ORVEX_LEGACY("Diffuse Fast"),
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
#undef ORVEX_LEGACY
// Adding or removing an entry means changing this count too, which catches a line lost by
// accident.
static_assert(sizeof(kRenamedShaders) / sizeof(kRenamedShaders[0]) == 78);

// Used as a mask: a shader counts as hidden only when all of these bits are set. Flags of 1 give 1
// & 61 = 1, which is not 61, so that shader is treated as an ordinary one.
constexpr int kHideAndDontSave = 61;
} // namespace

// Adding a known shader again renames it. The whole reverse map is rebuilt because its entry under
// the old name would otherwise remain, so each call costs time in proportion to the table.
void NameToObjectMap::Add(const PPtr<Shader>& shader, const std::string& name)
{
    m_ObjectToName[shader] = name;
    RebuildNameToObject();
}

// m_ObjectToName is the master copy; changing it without this call leaves the name lookup out of
// date.
void NameToObjectMap::RebuildNameToObject()
{
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.emplace(name, shader);
}

template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    // Only the reading transfers replace the table, so only they need the rebuild. Another reading
    // transfer type has to be added to this list, or lookups after it would use the old names.
    if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer> ||
                  std::is_same_v<TransferFunction, StreamReadSwappedTransfer> ||
                  std::is_same_v<TransferFunction, SafeReadTransfer>)
        RebuildNameToObject();
}

ScriptMapper::ScriptMapper(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ScriptMapper::~ScriptMapper() = default;

// Walks all entries of the name. With an ordinary shader A and a hidden one H, A is found in
// either order: H does not replace A, but A replaces H. If all are hidden, the first is kept.
Shader* ScriptMapper::FindShaderInMap(const std::string& name) const
{
    Shader* result = nullptr;
    auto [first, last] = m_Shaders.m_NameToObject.equal_range(name);
    for (auto it = first; it != last; ++it)
    {
        // An entry whose shader cannot be obtained is skipped, so another one of the same name can
        // still be found.
        Shader* shader = DereferenceAs<Shader>(it->second.GetInstanceID());
        if (shader == nullptr)
            continue;
        // A later shader of the same name wins, unless it is an engine-internal hidden one.
        if (result == nullptr || (shader->GetHideFlags() & kHideAndDontSave) != kHideAndDontSave)
            result = shader;
    }
    return result;
}

// The given name goes first, so a project shader called "Diffuse" is preferred to "Legacy
// Shaders/Diffuse". Only one renaming step is made, so the table must lead straight to the present
// name. Null when neither name is found.
Shader* ScriptMapper::FindShader(const std::string& name) const
{
    if (Shader* shader = FindShaderInMap(name))
        return shader;
    if (const char* renamed = LookupRenamedShader(name.c_str()))
        return FindShaderInMap(renamed);
    return nullptr;
}

// A linear search with regard to letter case: "RenderFX/Skybox" gives "Skybox/6 Sided", while
// "renderfx/skybox" gives null.
const char* ScriptMapper::LookupRenamedShader(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const RenamedShader& entry : kRenamedShaders)
        if (std::strcmp(entry.oldName, name) == 0)
            return entry.currentName;
    return nullptr;
}

// The order of the fields is the order of the stored data, so moving one changes the format.
template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The table is left out only when the option is set and preloading is off; in the other three
    // cases it is transferred.
    if (!((transfer.GetFlags() & kSkipUnlessPreloaded) != 0 && !m_PreloadShaders))
        transfer.Transfer(m_Shaders, "m_Shaders");
    // The remapping transfer deals with object references, and the preload flag holds none.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
        // Pads after the flag, so that whatever follows starts at an aligned position.
        transfer.Align();
    }
}

ORVEX_IMPLEMENT_TRANSFER(ScriptMapper)

ScriptMapper* GetScriptMapperPtr()
{
    // Null when the slot is empty or holds a manager of another type.
    return dynamic_cast<ScriptMapper*>(ManagerPtrByIndex(kManagerIndexScriptMapper));
}

// For code that runs once the manager exists. The assert is gone in builds with NDEBUG, so callers
// that may come earlier should use GetScriptMapperPtr and test for null.
ScriptMapper& GetScriptMapper()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    assert(mapper != nullptr);
    return *mapper;
}

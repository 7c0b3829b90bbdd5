/*
 * Finishes a shader after it is built: appends copies of the fallback's subshaders, drops what the
 * device can't run, prepares the remaining passes and picks the subshaders to render with. The
 * order matters. Subshaders appended after ResolveDependencies would be neither checked nor
 * prepared, and PostLoad stores positions in the subshader list, so it must run after the last
 * change to that list. The tag, queue and hash functions then read what those steps left behind.
 * Subshaders are owned outright, while the default property sheet is reference counted.
 */
#include "Runtime/ShadersAndMaterials/CompiledShader.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"
#include "Runtime/ShadersAndMaterials/ShaderLookup.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include "Runtime/PlatformServices/MurmurHash.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ShaderLab
{
// A name stored with a null shader still counts as found, so callers must test the pointer as
// well. On a miss the output is left untouched.
bool ShaderMapLookup::FindShader(const std::string& name, CompiledShader** compiled)
{
    const auto it = shaders.find(name);
    if (it == shaders.end())
        return false;
    *compiled = it->second;
    return true;
}

// The output is written only on success, so a caller's default survives text that doesn't parse.
bool ParseRenderQueue(const std::string& text, int32_t& queue)
{
    static const struct
    {
        const char* name;
        int32_t value;
    } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000},
                   {"OVERLAY", 4000}};
    std::string upper = text;
    // Changes ASCII letters only, so the result doesn't depend on the process locale.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const auto& entry : kQueues)
    {
        const size_t length = std::char_traits<char>::length(entry.name);
        // Compares just the leading characters, so an offset may follow the name. No name in the
        // table begins with another, so the order of the entries doesn't affect the result.
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // No digits were read after the name, as in "GeometryX", so this entry doesn't match.
        if (end == rest)
            continue;
        // A huge offset is clamped rather than overflowing the queue number.
        const long clamped = std::clamp(offset, -1000000L, 1000000L);
        // "Transparent-100" gives 2900; "Geometry+9999999" has its offset clamped and gives
        // 1002000.
        queue = entry.value + int32_t(clamped);
        return true;
    }
    return false;
}

CompiledShader::CompiledShader()
{
    // -1 means no subshader, so every rendering path reports none until PostLoad has chosen.
    std::fill(std::begin(m_PathSubShader), std::end(m_PathSubShader), -1);
}

CompiledShader::~CompiledShader()
{
    if (m_DefaultProperties)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        ORVEX_DELETE(subShader, kMemShader);
}

// Takes no reference of its own: the one the caller held now belongs to the shader and is dropped
// by the next call or by the destructor.
void CompiledShader::SetDefaultProperties(PropertySheet* sheet)
{
    if (m_DefaultProperties)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

// The index isn't checked and must be in range. The active and per-path indexes PostLoad stored
// aren't adjusted, so PostLoad has to run again after a removal.
void CompiledShader::RemoveSubShader(int index)
{
    SubShader* subShader = m_SubShaders[size_t(index)];
    m_SubShaders.erase(m_SubShaders.begin() + index);
    ORVEX_DELETE(subShader, kMemShader);
}

void CompiledShader::SetFallback(ShaderLookup* lookup)
{
    if (m_FallbackName.empty())
        return;
    CompiledShader* fallback = nullptr;
    // A null lookup is treated like a name that isn't found.
    if (!lookup || !lookup->FindShader(m_FallbackName, &fallback))
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    if (!fallback)
    {
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    // Count first and room reserved: a lookup that answers this shader itself copies only what it had.
    const int count = fallback->GetSubShaderCount();
    m_SubShaders.reserve(m_SubShaders.size() + size_t(count));
    // Copies are needed because each shader deletes its own subshaders. They go at the end, so
    // searches that start at index 0 try this shader's own subshaders first.
    for (int i = 0; i < count; ++i)
        m_SubShaders.push_back(ORVEX_NEW(SubShader, kMemShader, fallback->GetSubShader(i)));
}

void CompiledShader::ResolveDependencies(ShaderLookup* lookup)
{
    // A missing dependency is only reported; the shader stays usable and the entry stays in the
    // list.
    for (const auto& [dependencyName, shaderName] : m_Dependencies)
    {
        CompiledShader* found = nullptr;
        if (!lookup || !lookup->FindShader(shaderName, &found))
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", m_Name.c_str(),
                         dependencyName.c_str(), shaderName.c_str());
    }
    // Runs before the loop so that only surviving passes are prepared, and so that a default pass
    // inserted by the removal is prepared with them.
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PreparePasses(m_DefaultProperties);
        // The ids gathered from normal passes are what ComputeStateHash later reads, so a property
        // missing here wouldn't affect the choice of render-state variant.
        for (Pass* pass : subShader->GetPasses())
            if (pass->GetKind() == Pass::kKindNormal)
                CollectPropertyDependencies(pass->GetState(), m_DefaultProperties, m_StatePropertyIDs);
    }
}

void CompiledShader::RemoveUnsupportedSubShaders()
{
    // Declared outside the loop, so one flag is handed to the check of every subshader and isn't
    // reset between them.
    bool shadowPassSeen = false;
    // Goes backwards because a removal shifts only the later entries, which have already been
    // visited.
    for (int i = GetSubShaderCount() - 1; i >= 0; --i)
    {
        SubShader& subShader = *m_SubShaders[size_t(i)];
        if (!RemoveUnsupportedPasses(subShader, m_DefaultProperties, shadowPassSeen, m_Name.c_str()))
        {
            RemoveSubShader(i);
            continue;
        }
        if (subShader.onlyShadowPassesLeft)
        {
            // The removed passes drew the object; a pass of the default state keeps it visible.
            subShader.onlyShadowPassesLeft = false;
            ParserPass defaultPass{ParserShaderState()};
            // If no pass can be made from the default state, nothing is inserted and the warning
            // below is still printed.
            if (Pass* pass = ConvertPass(defaultPass))
            {
                pass->ParseLightModeTags();
                subShader.InsertPassAtFront(pass);
                // Gives up the reference that came from ConvertPass, now that the subshader has
                // the pass.
                pass->Release();
            }
            PrintConsole("WARNING: Shader ");
            PrintConsole("Unsupported: '%s' - Using a default pass in place of the removed passes\n", m_Name.c_str());
        }
    }
}

int32_t CompiledShader::GetTag(int32_t nameID, bool activeOnly) const
{
    if (activeOnly)
    {
        // Also covers an empty shader, where PostLoad leaves the active index at 0 although there
        // is no subshader 0.
        if (m_ActiveSubShader < 0 || m_ActiveSubShader >= GetSubShaderCount())
            return -1;
        return m_SubShaders[size_t(m_ActiveSubShader)]->GetTag(nameID);
    }
    for (const SubShader* subShader : m_SubShaders)
    {
        const int32_t value = subShader->GetTag(nameID);
        if (value != -1)
            return value;
    }
    return -1;
}

// The result points into the dependency list, so it is valid only until that list changes.
const std::string* CompiledShader::FindDependency(const std::string& name) const
{
    for (const auto& dependency : m_Dependencies)
        if (dependency.first == name)
            return &dependency.second;
    return nullptr;
}

// Without defaults the caller gets a new empty sheet, so both cases hand over a sheet of its own.
PropertySheet* CompiledShader::CreateDefaultSheetCopy() const
{
    if (!m_DefaultProperties)
        return ORVEX_NEW(PropertySheet, kMemShader);
    return ORVEX_NEW(PropertySheet, kMemShader, *m_DefaultProperties);
}

} // namespace ShaderLab

namespace ShaderLab
{
namespace
{
// The largest 32-bit value, so every subshader LOD passes the "at most the limit" test.
int32_t s_GlobalMaximumShaderLOD = 2147483647;
}

int32_t GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumShaderLOD;
}

// Loaded shaders aren't updated here: each one reads the limit in PostLoad and keeps its choice
// until that runs again.
void SetGlobalMaximumShaderLOD(int32_t lod)
{
    s_GlobalMaximumShaderLOD = lod;
}

void CompiledShader::PostLoad()
{
    // Cleared first because the loop only ever adds to it and PostLoad can run more than once.
    m_HasLitPass = false;
    for (SubShader* subShader : m_SubShaders)
    {
        AnalyzeSubShader(*subShader);
        m_HasLitPass |= subShader->hasLitPass;
    }

    // Only -1 means "no limit of its own"; a limit of 0 is a real one. With a limit of 300, a
    // subshader of LOD 400 is passed over and one of 300 is accepted.
    const int32_t limit = m_MaximumLOD == -1 ? GetGlobalMaximumShaderLOD() : m_MaximumLOD;
    const auto eligible = [&](const SubShader& subShader) {
        return subShader.GetPassCount() > 0 && subShader.lod <= limit;
    };
    m_ActiveSubShader = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        int32_t& entry = m_PathSubShader[path];
        entry = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[i];
            if (!eligible(subShader))
                continue;
            // The first eligible subshader becomes the active one whatever paths it serves. This
            // is settled during the first path, since the scan can't stop before reaching an
            // eligible subshader.
            if (m_ActiveSubShader < 0)
                m_ActiveSubShader = int32_t(i);
            if (subShader.renderPathMask & (1 << path))
            {
                entry = int32_t(i);
                break;
            }
        }
        // A path served by a later subshader than a lower path chose falls back to that path
        // (the lightmapped vertex-lit path keeps its own choice).
        if (path == kRenderPathVertexLitLightmaps || entry == -1)
            continue;
        // If path 0 chose subshader 0 and path 2 first finds subshader 2, path 2 is set back to
        // -1. Had path 2 found subshader 0 as well, it would keep it. Lower paths that are
        // themselves -1 don't count.
        for (int lower = 0; lower < path; ++lower)
            if (m_PathSubShader[lower] != -1 && m_PathSubShader[lower] < entry)
            {
                entry = -1;
                break;
            }
    }
    // When nothing is eligible, the first subshader is used even though it has no passes or
    // exceeds the LOD limit. For an empty list the index is only a placeholder, so
    // GetActiveSubShader needs at least one subshader.
    if (m_ActiveSubShader < 0)
        m_ActiveSubShader = 0;

    // Reset before the early return, so a repeated PostLoad doesn't keep values from the previous
    // subshaders.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    m_BatchingMode = 0;
    if (m_SubShaders.empty())
        return;
    const PassTagIDs ids = GetPassTagIDs();
    const int32_t queue = GetTag(ids.queue, true);
    if (queue != -1)
    {
        const char* text = GetTagName(queue);
        int32_t value = 2000;
        // Text that doesn't parse is logged and leaves the queue at 2000.
        if (ParseRenderQueue(text, value))
            m_RenderQueue = value;
        else
            ErrorString((std::string("Undefined Queue: '") + text + "'").c_str());
    }
    m_IgnoreProjector = GetTag(ids.ignoreProjector, true) == ids.trueValue;
    const int32_t batching = GetTag(ids.disableBatching, true);
    if (batching != -1 && batching == ids.trueValue)
        m_BatchingMode = 1;
    else if (batching != -1 && batching == ids.lodFading)
        m_BatchingMode = 2;
}

int32_t CompiledShader::GetSubShaderQueue(int index) const
{
    const int32_t queue = m_SubShaders[size_t(index)]->queue;
    return queue == -1 ? m_RenderQueue : queue;
}

int32_t CompiledShader::ComputeStateHash(const PropertySheet* sheet, const GlobalShaderState& state) const
{
    return ComputePropertyStateKey(m_StatePropertyIDs, sheet, state);
}

// Works in two passes over the program slots: the first selects the subprograms and adds up their
// sizes, the second writes their values into one buffer that is then hashed.
int32_t CompiledShader::ComputeShadowCasterHash(const Pass& pass, const ShaderKeywordSet& keywords,
                                                const PropertySheet* sheet, const GlobalShaderState& state) const
{
    SubProgram* selected[kShaderStateProgramSlots] = {};
    size_t size = sizeof(uint32_t) + sizeof(ShaderKeywordSet);
    for (int slot = 0; slot < kShaderStateProgramSlots; ++slot)
    {
        Program* program = pass.GetState().m_Programs[slot];
        if (!program)
            continue;
        ShaderKeywordSet found;
        int32_t status = 0;
        selected[slot] = program->GetMatchingSubProgram(keywords, found, status);
        if (selected[slot])
        {
            selected[slot]->GetParams().MakeReady();
            // A negative size counts as 0, so the buffer can't become smaller than the serial and
            // keyword set written at its start.
            size += size_t(std::max(selected[slot]->GetParams().GetValuesSize(), 0));
        }
    }

    // Most casters need a few hundred bytes; larger ones spill to a temporary block.
    constexpr size_t kInline = 1984;
    alignas(16) uint8_t inlineBuffer[kInline];
    uint8_t* buffer = size <= kInline ? inlineBuffer
                                      : static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, size, 16));
    // Clears the whole block because all of it is hashed: bytes that no value writes would
    // otherwise differ from call to call and change the hash for equal input.
    std::memset(buffer, 0, size);
    const uint32_t serial = pass.GetSerial();
    std::memcpy(buffer, &serial, sizeof(serial));
    std::memcpy(buffer + sizeof(serial), keywords.words, sizeof(keywords.words));
    uint8_t* cursor = buffer + sizeof(serial) + sizeof(keywords.words);
    // Slots are written in ascending order, each starting where the previous one ended, so equal
    // selections give the same layout.
    for (SubProgram* subProgram : selected)
        if (subProgram)
            cursor = subProgram->GetParams().PrepareValues(nullptr, sheet, cursor, buffer, nullptr, nullptr);
    (void)state; // the values come through the device's lookups, which read the global sheet
    const int32_t hash = int32_t(MurmurHash2(buffer, size, 0x9747b28cu));
    // Only a spilled block was allocated; the inline one lives on the stack. The hash must be
    // taken before this.
    if (buffer != inlineBuffer)
        ORVEX_FREE(kMemTempAlloc, buffer);
    return hash;
}

// The hash is used as given and not recomputed, so it must be the one that belongs to this sheet
// and state.
void CompiledShader::PrepareStates(int32_t stateHash, const PropertySheet* sheet, const GlobalShaderState& state)
{
    for (SubShader* subShader : m_SubShaders)
        for (Pass* pass : subShader->GetPasses())
            CreateStateVariant(pass->GetState(), stateHash, sheet, state);
}
} // namespace ShaderLab

/*
 * Implements the run-time pass: it derives the pass type from tags, decides whether the device can
 * run the pass, settles which mesh channels feed which shader inputs, and applies the pass for
 * drawing. The steps share the pass's state, stages and channel table. IsSupported also creates
 * the texture combiners that ApplyPass later sets and the destructor deletes, so a fixed-function
 * pass needs that call before it is drawn. ParseLightModeTags reads the lighting setting and the
 * tags, so both must be filled in beforehand.
 */
#include "Runtime/ShadersAndMaterials/Pass.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/ShadersAndMaterials/GrabPass.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <string>

namespace ShaderLab
{
namespace
{
// The position in this table is the pass type number, and the render path table below uses the
// same order: "FORWARDBASE" is type 4 and has path 2. A new type needs an entry at the same place
// in both.
const char* const kPassTypeNames[kPassTypeCount] = {"ALWAYS",      "VERTEX",          "VERTEXLM",    "VERTEXLMRGBM",
                                                    "FORWARDBASE", "FORWARDADD",      "PREPASSBASE", "PREPASSFINAL",
                                                    "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",    "META"};
const int kPassTypeRenderPaths[kPassTypeCount] = {5, 0, 1, 1, 2, 2, 3, 3, 5, 5, 4, 5};

// Fixed-function inputs: 0 position, 1 colour, 2 normal, 4 + i texture coordinates of stage i.
constexpr int kInputPosition = 0;
constexpr int kInputColor = 1;
constexpr int kInputNormal = 2;
// A general texture coordinate input, which UpdateChannelBindings spreads over the stage inputs or
// drops.
constexpr int kInputTexCoord0 = 3;
constexpr int kInputFirstStage = 4;
constexpr int kChannelPosition = 0;
// Channels number normal before colour, the reverse of the inputs above, so the two sets of
// constants must not be mixed.
constexpr int kChannelNormal = 1;
constexpr int kChannelColor = 2;
constexpr int kChannelTexCoord0 = 3;

// The format must take the shader name first and the detail second, both as strings.
void PrintUnsupported(const char* format, const char* shaderName, const char* detail)
{
    PrintConsole("WARNING: Shader ");
    PrintConsole(format, shaderName, detail);
}
} // namespace

const char* GetPassTypeName(int passType)
{
    return passType >= 0 && passType < kPassTypeCount ? kPassTypeNames[passType] : nullptr;
}

int GetPassTypeRenderPath(int passType)
{
    // An out-of-range type gets 5, the same path as "ALWAYS".
    return passType >= 0 && passType < kPassTypeCount ? kPassTypeRenderPaths[passType] : 5;
}

PassTagIDs GetPassTagIDs()
{
    PassTagIDs ids;
    // The ids are looked up afresh on each call; tags can then be compared as integers with the
    // keys and values of a pass's tag map.
    ids.lightMode = InternTagName("LIGHTMODE");
    ids.requireOptions = InternTagName("REQUIREOPTIONS");
    ids.queue = InternTagName("QUEUE");
    ids.forceNoShadowCasting = InternTagName("FORCENOSHADOWCASTING");
    ids.shadowSupport = InternTagName("SHADOWSUPPORT");
    ids.ignoreProjector = InternTagName("IGNOREPROJECTOR");
    ids.disableBatching = InternTagName("DisableBatching");
    ids.trueValue = InternTagName("true");
    ids.lodFading = InternTagName("LodFading");
    ids.shadowCaster = InternTagName("SHADOWCASTER");
    ids.shadowCollector = InternTagName("SHADOWCOLLECTOR");
    ids.deferred = InternTagName("DEFERRED");
    ids.vertex = InternTagName("VERTEX");
    ids.vertexLM = InternTagName("VERTEXLM");
    ids.vertexLMRGBM = InternTagName("VERTEXLMRGBM");
    return ids;
}

namespace
{
// Passes are identified by serial in hashes that outlive no process (a pointer would not fit).
std::atomic<uint32_t> s_NextPassSerial{1};
} // namespace

Pass::Pass(int32_t kind)
    : m_State(ORVEX_NEW(ShaderState, kMemShader)), m_Kind(kind),
      m_Serial(s_NextPassSerial.fetch_add(1, std::memory_order_relaxed))
{
}

const VertexChannelBindings* Pass::ApplyPass(int32_t stateHash, const PropertySheet* sheet, GlobalShaderState& state,
                                             Shader* shader, int)
{
    // A grab pass copies the screen instead of setting up drawing, so there are no bindings to
    // return.
    if (m_Kind == kKindGrab)
    {
        GrabPass::Grab(*this);
        return nullptr;
    }
    if (m_Kind != kKindNormal)
        return nullptr;
    // Comes before the fragment check below, which asks the device what is active at that moment.
    const VertexChannelBindings* bindings = ApplyShaderState(*m_State, stateHash, sheet, state, shader);
    GfxDevice& device = GetGfxDevice();
    // Without a fragment program the pass textures through its fixed-function combiners.
    if (!device.IsShaderActive(kShaderFragment) && m_Combiners.IsValid())
        device.SetTextureCombiners(m_Combiners, sheet);
    // Bindings supplied by the state take precedence. The fallback points into this pass, so the
    // caller may use it only while the pass lives.
    return bindings ? bindings : &m_Channels;
}

Pass::~Pass()
{
    // A shader can outlive the device (shutdown order); its combiner objects went with it.
    if (m_Combiners.IsValid() && GfxDeviceExists())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
    ORVEX_DELETE(m_State, kMemShader);
}

void Pass::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference has gone:
    // from 2 the pass stays, from 1 it is deleted. No member may be touched after this.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        ORVEX_DELETE(this, kMemShader);
}

void Pass::SetPassType(int32_t type)
{
    // The type is held both here and in the state; setting it through this method keeps the two
    // equal.
    m_PassType = type;
    m_State->m_PassType = type;
}

int32_t Pass::GetTag(int32_t nameID) const
{
    const auto it = m_Tags.find(nameID);
    // -1 stands for a missing tag, and callers test for it before they ask for a tag name.
    return it == m_Tags.end() ? -1 : it->second;
}

bool Pass::HasVertexProgram() const
{
    return m_State->m_Programs[kShaderVertex] != nullptr;
}

bool Pass::HasVertexAndFragmentProgram() const
{
    return m_State->m_Programs[kShaderVertex] != nullptr && m_State->m_Programs[kShaderFragment] != nullptr;
}

void Pass::ParseLightModeTags()
{
    const PassTagIDs ids = GetPassTagIDs();
    const int32_t lightMode = GetTag(ids.lightMode);
    if (lightMode == -1)
        SetPassType(m_State->m_Lighting ? kPassVertex : kPassAlways);
    else
    {
        const char* value = GetTagName(lightMode);
        int32_t type = -1;
        // The first match ends the loop, and letter case is ignored: "ForwardBase" gives type 4.
        // No match leaves -1, which is logged and treated as kPassAlways.
        for (int i = 0; i < kPassTypeCount && type == -1; ++i)
            if (StrICmp(value, kPassTypeNames[i]) == 0)
                type = i;
        if (type == -1)
        {
            ErrorString((std::string("Invalid lightMode: ") + value).c_str());
            type = kPassAlways;
        }
        SetPassType(type);
    }

    // Cleared first, so that running this again after the tag has gone does not leave the old
    // answer.
    m_SoftVegetation = false;
    const int32_t options = GetTag(ids.requireOptions);
    if (options != -1)
    {
        std::string upper = GetTagName(options);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        // A substring search on the upper-cased text, so the option is found among other words and
        // in any ASCII letter case.
        m_SoftVegetation = upper.find("SOFTVEGETATION") != std::string::npos;
    }
}

bool Pass::IsSupported(const PropertySheet* sheet, const char* shaderName)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Kind == kKindGrab)
        return RenderTexturesAvailable() && caps.npotRenderTextureSupport >= 1 && caps.hasRenderToTexture;
    if (m_Kind != kKindNormal)
        return false;

    // Without fixed-function hardware support both programs are required; a vertex program alone
    // is not enough.
    if (!caps.hasFixedFunction && !HasVertexAndFragmentProgram())
    {
        PrintUnsupported("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                         shaderName, m_Name.c_str());
        return false;
    }
    if (!IsRenderStateSupported(*this))
        return false;
    if (m_Stages.size() > size_t(kMaxPassTextureStages))
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Too many SetTexture combiners used (maximum is %d)\n", shaderName,
                     kMaxPassTextureStages);
        return false;
    }
    // Combiners from an earlier call are reused, as creating them again would lose the only handle
    // to the first set. The checks above still run each time.
    if (m_Combiners.IsValid())
        return true;

    // Colour counts as used when lighting, a vertex program, a bound colour input or a colour
    // material can supply it.
    const bool usesColor = m_State->m_Lighting || HasVertexProgram() || (m_Channels.inputMask & (1u << kInputColor)) ||
                           m_State->m_ColorMaterial != 0;
    // Bit 0 is colour and bit 1 is specular, so a lit pass with highlights passes 3.
    const uint32_t flags = (usesColor ? 1u : 0u) | (m_State->m_SpecularHighlights ? 2u : 0u);
    m_Combiners = GetGfxDevice().CreateTextureCombiners(int32_t(m_Stages.size()), m_Stages.data(), sheet, flags);
    if (!m_Combiners.IsValid())
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Invalid texture combiner\n", shaderName);
        return false;
    }
    return true;
}

void Pass::SetupFixedFunctionBindings(const PropertySheet*)
{
    m_Channels.Bind(kChannelPosition, kInputPosition);
    if (m_State->m_Lighting)
        m_Channels.Bind(kChannelNormal, kInputNormal);
    if (m_State->m_ColorMaterial != 0)
        m_Channels.Bind(kChannelColor, kInputColor);
    // Each stage reads the first texture coordinate set through its own input; stages beyond the
    // slot table get no binding.
    for (size_t i = 0; i < m_Stages.size() && kInputFirstStage + int(i) < VertexChannelBindings::kSlotCount; ++i)
        m_Channels.Bind(kChannelTexCoord0, kInputFirstStage + int(i));
}

void Pass::UpdateChannelBindings(const PropertySheet* sheet)
{
    // An empty mask means that no channel was bound, so the pass gets the default set.
    if (m_Channels.inputMask == 0)
    {
        SetupFixedFunctionBindings(sheet);
        return;
    }
    if (HasVertexProgram())
    {
        // Vertex programs take their inputs from the other slots, so only the general input is
        // dropped here.
        m_Channels.Unbind(kInputTexCoord0);
        return;
    }
    const uint8_t channel = m_Channels.slots[kInputTexCoord0];
    if (channel != VertexChannelBindings::kNone)
    {
        // Only stages whose texture is found in the sheet get the channel. With channel 4 on the
        // general input and two stages of which just the first is found, input 4 receives channel
        // 4 and input 5 is left as it was.
        for (size_t i = 0; i < m_Stages.size() && kInputFirstStage + int(i) < VertexChannelBindings::kSlotCount; ++i)
            if (sheet && sheet->FindTexEnv(m_Stages[i].textureProperty))
                m_Channels.Bind(channel, kInputFirstStage + int(i));
        // Dropped after the copying. A repeated call then finds kNone here and leaves the stage
        // inputs alone.
        m_Channels.Unbind(kInputTexCoord0);
    }
    m_Channels.Bind(kChannelPosition, kInputPosition);
}

} // namespace ShaderLab

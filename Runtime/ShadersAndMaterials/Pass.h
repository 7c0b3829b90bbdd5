#pragma once
// A run-time pass: render state with its GPU programs, fixed-function texture stages, tags and the
// pass type the render loops select it by; or a grab pass, which copies what was rendered so far
// into a texture. Passes are shared by reference count between subshaders, use passes and
// fallback copies; the render worker may hold them, so the count is atomic.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Shader;
struct GlobalShaderState;

namespace ShaderLab
{
class PropertySheet;
class ShaderState;

// The "LightMode" values, in this order (matched without regard to letter case).
enum PassType : int32_t
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrepassBase = 6,
    kPassPrepassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassDeferred = 10,
    kPassMeta = 11,
    kPassTypeCount = 12,
};

// "ALWAYS", "VERTEX", ... "META"; null outside 0-11.
const char* GetPassTypeName(int passType);
// Rendering path index of a pass type: 0 vertex lit, 1 vertex lit with lightmaps, 2 forward,
// 3 deferred lighting, 4 deferred shading, 5 none.
int GetPassTypeRenderPath(int passType);

// At most this many "SetTexture" stages run on the device.
constexpr int kMaxPassTextureStages = 4;

class Pass
{
public:
    enum Kind : int32_t
    {
        kKindNormal = 0,
        kKindUse = 1,
        kKindGrab = 2,
    };
    using TagMap = std::map<int32_t, int32_t>;

    // One reference, default state, nothing bound, no stages, grab texture -1.
    explicit Pass(int32_t kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // The last reference destroys the pass (its combiner object goes back to the device).
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    // The pass type from the "LightMode" tag (no tag: VERTEX with lighting on, else ALWAYS; an
    // unknown value logs "Invalid lightMode: <value>" and gives ALWAYS) and the soft-vegetation
    // flag from "RequireOptions".
    void ParseLightModeTags();
    // Whether the device can run the pass with these defaults; prints why not to the console
    // ("WARNING: Shader " then the "Unsupported: ..." line). Creates the combiner object.
    bool IsSupported(const PropertySheet* sheet, const char* shaderName);
    // Fixed-function inputs: position, normal when lit, colour with the vertex-colour switch, the
    // first texture coordinates for each stage.
    void SetupFixedFunctionBindings(const PropertySheet* sheet);
    void UpdateChannelBindings(const PropertySheet* sheet);

    // Sets the device up for a draw with this pass: a normal pass applies its render state for the
    // state hash, the programs the current keywords select and (without a fragment program) its
    // combiners, and answers the vertex channel bindings to draw with; a grab pass copies the
    // current target into its texture and answers null; other kinds do nothing. The shader is
    // the one being drawn (queued for a re-check when its programs fail).
    const VertexChannelBindings* ApplyPass(int32_t stateHash, const PropertySheet* sheet, GlobalShaderState& state,
                                           Shader* shader, int passIndex);
    // A process-unique serial of the pass (what the shadow caster hash identifies it by).
    uint32_t GetSerial() const { return m_Serial; }

    int32_t GetKind() const { return m_Kind; }
    int32_t GetPassType() const { return m_PassType; }
    void SetPassType(int32_t type);
    bool GetSoftVegetation() const { return m_SoftVegetation; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    TagMap& GetTags() { return m_Tags; }
    const TagMap& GetTags() const { return m_Tags; }
    // The value id of a tag, -1 when absent.
    int32_t GetTag(int32_t nameID) const;
    ShaderState& GetState() { return *m_State; }
    const ShaderState& GetState() const { return *m_State; }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const VertexChannelBindings& GetChannels() const { return m_Channels; }
    std::vector<FixedFunctionStageBinding>& GetStages() { return m_Stages; }
    const std::vector<FixedFunctionStageBinding>& GetStages() const { return m_Stages; }
    GpuProgramUsedProperties& GetPropertyDependencies() { return m_PropertyDependencies; }
    const GpuProgramUsedProperties& GetPropertyDependencies() const { return m_PropertyDependencies; }
    TextureCombinersHandle GetCombiners() const { return m_Combiners; }
    int32_t GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int32_t nameID) { m_GrabTextureName = nameID; }
    bool HasVertexAndFragmentProgram() const;
    bool HasVertexProgram() const;

    // Through Release only; public for the labelled allocator.
    ~Pass();

private:

    ShaderState* m_State;
    int32_t m_PassType = kPassAlways;
    VertexChannelBindings m_Channels;
    std::string m_Name;
    int32_t m_Kind;
    // The combiner object keeps their address: not resized once it exists.
    std::vector<FixedFunctionStageBinding> m_Stages;
    TextureCombinersHandle m_Combiners;
    std::atomic<int32_t> m_RefCount{1};
    bool m_SoftVegetation = false;
    TagMap m_Tags;
    int32_t m_GrabTextureName = -1;
    GpuProgramUsedProperties m_PropertyDependencies;
    uint32_t m_Serial;
};

// The tag ids the construction compares with. Looked up on each call: the tag table may be
// emptied (shader-language shutdown) and its ids handed out again.
struct PassTagIDs
{
    int32_t lightMode, requireOptions, queue, forceNoShadowCasting, shadowSupport, ignoreProjector,
        disableBatching;
    int32_t trueValue, lodFading, shadowCaster, shadowCollector, deferred, vertex, vertexLM, vertexLMRGBM;
};
PassTagIDs GetPassTagIDs();

} // namespace ShaderLab

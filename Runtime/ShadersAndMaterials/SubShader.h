#pragma once
// A run-time subshader: its passes (each holding a reference), tags, LOD and the facts the render
// loops read (which rendering paths it serves, its shadow caster pass, its queue).

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace ShaderLab
{
class Pass;
class PropertySheet;

class SubShader
{
public:
    using TagMap = std::map<int32_t, int32_t>;

    SubShader() = default;
    // Shares the passes (each gains a reference), tags, LOD, castsShadows and shadowCasterPass;
    // every pass counts as valid; the analysed facts start over.
    SubShader(const SubShader& source);
    SubShader& operator=(const SubShader&) = delete;
    // Releases every pass.
    ~SubShader();

    // Appends a pass, taking over the caller's reference; it counts as valid.
    void AppendPass(Pass* pass);
    // Appends a pass shared with another subshader: it gains a reference and counts as valid.
    void AppendSharedPass(Pass* pass);
    // Puts a pass before all others; it gains a reference and counts as valid.
    void InsertPassAtFront(Pass* pass);
    // Releases pass i; the rest close up. validPassCount is the caller's to keep.
    void RemovePass(int index);
    // The per-pass fixed-function channel set-up against a sheet, for every pass in order.
    void PreparePasses(const PropertySheet* sheet);

    int GetPassCount() const { return int(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[size_t(index)]; }
    const std::vector<Pass*>& GetPasses() const { return m_Passes; }
    int32_t GetTag(int32_t nameID) const;

    int32_t validPassCount = 0;
    TagMap tags;
    int32_t lod = 0;
    int32_t renderPathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardAddWantsShadows = false;
    bool onlyShadowPassesLeft = false;
    bool hasLitPass = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t queue = -1;

private:
    std::vector<Pass*> m_Passes;
};

} // namespace ShaderLab

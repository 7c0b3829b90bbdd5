#pragma once
// ShaderVariantCollection (class ID 200): shader variants (a shader, a pass type and a keyword
// set) whose GPU programs are made ahead of their first use. Warming up draws one invisible
// triangle with each listed variant, so the device builds the programs at start-up rather than in
// the middle of play. Main thread only.

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <cstdint>
#include <map>
#include <vector>

class Shader;
class DynamicVBO;

namespace ShaderLab
{
class Pass;
}

class ShaderVariantCollection : public NamedObject
{
    ORVEX_OBJECT_CLASS(ShaderVariantCollection, NamedObject, 200, false)
    ORVEX_DECLARE_TRANSFER
public:
    // One variant: the keywords in force and the pass type (ShaderLab::PassType) it draws with.
    // Stored as the keywords' text form, so names unknown at load are registered then.
    struct VariantInfo
    {
        ShaderKeywordSet keywords;
        int32_t passType = 0;

        static const char* GetTypeString() { return "VariantInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ShaderInfo
    {
        std::vector<VariantInfo> variants;

        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ShaderLess
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    using ShaderMap = std::map<PPtr<Shader>, ShaderInfo, ShaderLess>;

    // What the visitor of ForEachVariant gets: the shader, the subshader whose pass serves the
    // variant, that pass, the variant, the dynamic VBO holding the warm-up triangle (null: none)
    // and the caller's value.
    using VariantVisitor = void (*)(Shader& shader, int subShaderIndex, ShaderLab::Pass& pass,
                                    const VariantInfo& variant, DynamicVBO* triangle, void* user);

    ShaderVariantCollection(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ShaderVariantCollection() override;

    // Draws each listed variant once (the first call only; a device in a bad state skips it for
    // good). Device matrices and the global keywords are as they were afterwards.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Calls the visitor for each listed variant that some subshader within the LOD limit serves:
    // shaders in instance-ID order, variants in list order, the first eligible subshader having a
    // normal pass of the variant's type (later subshaders are never looked at).
    void ForEachVariant(VariantVisitor visitor, DynamicVBO* triangle, void* user);

    ShaderMap& GetShaders() { return m_Shaders; }
    const ShaderMap& GetShaders() const { return m_Shaders; }
    // Adds a variant of the shader (tests and code that build collections).
    void AddVariant(Shader* shader, int32_t passType, const ShaderKeywordSet& keywords);

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

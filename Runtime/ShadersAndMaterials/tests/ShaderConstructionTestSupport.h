#pragma once
// What the shader-construction tests share: a device of a chosen renderer type that counts what
// it is asked to create, capability set-ups, a builder that hands back the run-time shader with
// its messages and console lines, and the project's shader texts.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ShaderLab
{
class ShaderLookup;
}

// Installs itself as the active device; puts the previous one back when destroyed. Texture
// combiners always succeed; the counters tell what construction created.
class ConstructionTestDevice : public GfxDevice
{
public:
    explicit ConstructionTestDevice(int renderer = kGfxRendererNone);
    ~ConstructionTestDevice() override;

    TextureCombinersHandle CreateTextureCombiners(int32_t stageCount, const FixedFunctionStageBinding stages[],
                                                  const ShaderLab::PropertySheet* props, uint32_t flags) override;
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override;

    int m_LiveCombiners = 0;
    bool m_FailCombiners = false;

private:
    GfxDevice* m_Previous;
    int m_CombinerToken = 0;
};

// The capabilities of an OpenGL ES device as construction reads them (fixed function on, no
// min/max blending unless asked, render textures for grab passes); put back when destroyed.
class ConstructionTestCaps
{
public:
    explicit ConstructionTestCaps(bool blendMinMax = false, bool fixedFunction = true);
    ~ConstructionTestCaps();
};

struct ConstructionResult
{
    std::unique_ptr<ShaderLab::CompiledShader, void (*)(ShaderLab::CompiledShader*)> shader{nullptr, nullptr};
    ShaderErrors errors;
    std::vector<std::string> console; // every print, in order
    std::vector<std::string> logErrors;
    // The message texts of the error list, in its order.
    std::vector<std::string> Messages() const;
    std::string Console() const;
};

// Parses and builds text with the lookup (may be null) for the renderer type.
ConstructionResult BuildShaderText(const std::string& text, ShaderLab::ShaderLookup* lookup = nullptr,
                                   int rendererType = kGfxRendererNone);

struct ProjectShader
{
    std::string file;
    std::string name;
    ConstructionResult built;
};
// Builds every project shader, each after the shader its fallback names, with a lookup over
// those built so far. Stops early (shorter result) when one fails to build.
std::list<ProjectShader> BuildProjectShaders(int rendererType);

// {file name, text} of every shader in PlayerData/Sources/Shaders, sorted by name.
std::vector<std::pair<std::string, std::string>> ReadProjectShaders();

/*
 * Sets up an isolated place to build shaders in and collects what each build reports. A test first
 * creates the caps object and the device, whose destructors reset the caps and put the earlier
 * device back. BuildShaderText then parses and builds one text while temporary log and console
 * hooks gather output into the returned result. BuildProjectShaders runs it over the texts that
 * ReadProjectShaders loads, feeding each finished shader into a lookup so that later ones can
 * resolve their fallback.
 */
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/tests/ConsoleCapture.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"
#include "Runtime/ShadersAndMaterials/ShaderLookup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

// The current device is read in the initialiser list, before the body installs this one, so the
// destructor can put it back. Nested devices must therefore be destroyed in reverse order of
// creation.
ConstructionTestDevice::ConstructionTestDevice(int renderer)
    : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
{
    m_Renderer = renderer;
    SetGfxDevice(this);
}

ConstructionTestDevice::~ConstructionTestDevice()
{
    SetGfxDevice(m_Previous);
}

TextureCombinersHandle ConstructionTestDevice::CreateTextureCombiners(int32_t, const FixedFunctionStageBinding[],
                                                                      const ShaderLab::PropertySheet*, uint32_t)
{
    TextureCombinersHandle handle;
    if (m_FailCombiners)
        return handle;
    // The token's address only makes the handle non-null; nothing is stored behind it.
    handle.object = &m_CombinerToken;
    ++m_LiveCombiners;
    return handle;
}

void ConstructionTestDevice::DeleteTextureCombiners(TextureCombinersHandle& handle)
{
    // A handle from a failed create has a null object and was not counted, so it must not lower
    // the count. Clearing the object below makes a second delete of the same handle harmless to
    // the count too.
    if (handle.object)
        --m_LiveCombiners;
    handle.object = nullptr;
}

ConstructionTestCaps::ConstructionTestCaps(bool blendMinMax, bool fixedFunction)
{
    // Reset first, so capabilities not set below hold their reset values instead of those left by
    // an earlier test.
    ResetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasFixedFunction = fixedFunction;
    caps.hasBlendColorFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = blendMinMax;
    caps.hasLogicOps = false;
    caps.hasDeferredShading = false;
    caps.hasRenderToTexture = true;
    caps.npotRenderTextureSupport = 1;
}

ConstructionTestCaps::~ConstructionTestCaps()
{
    ResetGraphicsCaps();
}

namespace
{
// Points into the result being built. The log callback is a plain function and has no other way to
// reach it; null means nothing is recorded.
std::vector<std::string>* s_LogErrors = nullptr;

void RecordLogError(const std::string& message, const std::string&, int logType)
{
    if (s_LogErrors && logType == kLogTypeError)
        s_LogErrors->push_back(message);
}
} // namespace

std::vector<std::string> ConstructionResult::Messages() const
{
    std::vector<std::string> out;
    for (const ShaderError& error : errors.GetErrors())
        out.push_back(error.message);
    return out;
}

std::string ConstructionResult::Console() const
{
    std::string out;
    for (const std::string& line : console)
        out += line;
    return out;
}

ConstructionResult BuildShaderText(const std::string& text, ShaderLab::ShaderLookup* lookup, int rendererType)
{
    ConstructionResult result;
    {
        // The inner scope releases the mutex before the build, because printing during the build
        // adds to the same lines.
        std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
        ConsoleLines().clear();
    }
    s_LogErrors = &result.logErrors;
    SetLogCallback(&RecordLogError, false);
    SetPrintConsoleHook(&CaptureConsole);
    std::unique_ptr<ShaderLab::ParserShader> parsed;
    ShaderLab::CompiledShader* shader =
        ShaderLab::ParseAndCreateShader(text.data(), text.size(), lookup, parsed, result.errors, rendererType);
    result.shader = {shader, &ShaderLab::DestroyCompiledShader};
    // Both hooks come off and the pointer is cleared before returning, as the pointer refers to a
    // local result.
    SetPrintConsoleHook(nullptr);
    SetLogCallback(nullptr, false);
    s_LogErrors = nullptr;
    std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
    result.console = ConsoleLines();
    return result;
}

std::vector<std::pair<std::string, std::string>> ReadProjectShaders()
{
    // Four steps up from this source file: tests, ShadersAndMaterials, Runtime, then the project
    // root.
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                                         "PlayerData" / "Sources" / "Shaders";
    std::vector<std::pair<std::string, std::string>> shaders;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".shader")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        shaders.emplace_back(entry.path().filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Directory iteration has no fixed order, so sorting keeps runs repeatable.
    std::sort(shaders.begin(), shaders.end());
    return shaders;
}

namespace
{
// The quoted text after a keyword, empty when absent.
std::string QuotedAfter(const std::string& text, const std::string& keyword)
{
    // Matches the keyword, one space and a quote, with case respected. For Fallback "A/B" the
    // value starts 8 + 2 characters after the match; Fallback Off gives an empty string.
    const size_t at = text.find(keyword + " \"");
    if (at == std::string::npos)
        return {};
    const size_t start = at + keyword.size() + 2;
    const size_t end = text.find('"', start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}
} // namespace

std::list<ProjectShader> BuildProjectShaders(int rendererType)
{
    std::vector<std::pair<std::string, std::string>> pending = ReadProjectShaders();
    std::list<ProjectShader> built;
    ShaderLab::ShaderMapLookup lookup;
    while (!pending.empty())
    {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();)
        {
            const std::string fallback = QuotedAfter(it->second, "Fallback");
            // Waits only while the fallback is itself still pending. One that names no project
            // shader is built at once, without a lookup entry for it.
            if (!fallback.empty() && !lookup.shaders.count(fallback) &&
                std::any_of(pending.begin(), pending.end(),
                            [&](const auto& other) { return QuotedAfter(other.second, "Shader") == fallback; }))
            {
                ++it;
                continue;
            }
            ProjectShader& shader = built.emplace_back();
            shader.file = it->first;
            shader.name = QuotedAfter(it->second, "Shader");
            shader.built = BuildShaderText(it->second, &lookup, rendererType);
            // The failed entry stays last in the list with a null shader, so its messages can
            // still be read.
            if (!shader.built.shader)
                return built;
            lookup.shaders[shader.name] = shader.built.shader.get();
            it = pending.erase(it);
            progress = true;
        }
        // A full round that built nothing means the rest wait on each other or on themselves, so
        // looping again would never end.
        if (!progress)
            break;
    }
    return built;
}

/*
 * Builds run-time shaders from parsed source and then judges what the graphics device can run.
 * ParseAndCreateShader drives the first half: the parsed tree goes through ConvertShader,
 * ConvertSubShader and ConvertPass, and each level hands its new object to the one above. Passes
 * borrowed by name come through the ShaderLookup, which may build other shaders on the way. The
 * second half works on finished subshaders: RemoveUnsupportedPasses drops passes or rejects the
 * subshader, and AnalyzeSubShader records render paths, shadow caster and queue. The two share
 * validPassCount, which bounds the caster search.
 */
#include "Runtime/ShadersAndMaterials/ShaderConstruction.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderProgram.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "Runtime/ShadersAndMaterials/ShaderLookup.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ShaderLab
{
namespace
{
// A whole-vector property wins; otherwise each component keeps its literal or property.
VectorVal ResolveVector(const VectorVal& parsed)
{
    VectorVal out;
    if (parsed.ref != -1)
    {
        out.ref = parsed.ref;
        return out;
    }
    // A component bound to a property gets literal 0 and keeps the reference; a literal one gets
    // reference -1. So (1, property 7, 0, 1) becomes the literals 1, 0, 0, 1 with property 7 on
    // the second component.
    for (int i = 0; i < 4; ++i)
        out.val[i] = parsed.val[i].ref != -1 ? FloatVal{0.0f, parsed.val[i].ref} : FloatVal{parsed.val[i].val, -1};
    return out;
}

bool TagEquals(const ParserTagMap& tags, int32_t nameID, int32_t valueID)
{
    const auto it = tags.find(nameID);
    // A missing tag does not match, even if the value asked for is -1.
    return it != tags.end() && it->second == valueID;
}

// A "Shader/Pass" reference: the passes of the referenced shader's first subshader whose name
// is the pass part exactly. Answers how many passes it appended.
int AppendUsedPasses(SubShader& subShader, const std::string& reference, ShaderLookup* lookup,
                     ShaderErrors& errors)
{
    // The last slash splits the text, since shader names may contain slashes themselves:
    // "Custom/Glass/BASE" gives "Custom/Glass" and "BASE". A slash at position 0 would leave no
    // shader name and is an error.
    const size_t slash = reference.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + reference + "'", -1, false);
        return 0;
    }
    const std::string shaderName = reference.substr(0, slash);
    const std::string passName = reference.substr(slash + 1);
    CompiledShader* used = nullptr;
    // A shader that is missing, did not build or has no subshaders counts as zero passes without
    // an error entry; ConvertSubShader reacts to the zero.
    if (!lookup || !lookup->FindShader(shaderName, &used) || !used || used->GetSubShaderCount() == 0)
        return 0;
    int appended = 0;
    for (Pass* pass : used->GetSubShader(0).GetPasses())
    {
        if (pass->GetName() != passName)
            continue;
        // The pass stays in the used shader's list as well, hence the shared form of append
        // instead of the one for newly made passes.
        subShader.AppendSharedPass(pass);
        ++appended;
    }
    return appended;
}

bool IsShadowPass(const Pass& pass, const PassTagIDs& ids)
{
    const int32_t lightMode = pass.GetTag(ids.lightMode);
    // The -1 test comes first so that an absent tag cannot equal an ID by accident.
    return lightMode != -1 && (lightMode == ids.shadowCaster || lightMode == ids.shadowCollector);
}

void PrintShaderWarning(const char* format, const char* shaderName)
{
    PrintConsole("WARNING: Shader ");
    PrintConsole(format, shaderName);
}
} // namespace

CompiledShader* ParseAndCreateShader(const char* text, size_t length, ShaderLookup* lookup,
                                     std::unique_ptr<ParserShader>& parsed, ShaderErrors& errors, int rendererType)
{
    // The error list starts afresh, so the test below sees just this parse. The parsed tree is
    // handed back through the parameter even when errors make the result null.
    errors.ClearForParse();
    parsed = ParseShader(text, length, rendererType, errors);
    if (!parsed || errors.HasErrors())
        return nullptr;
    CompiledShader* shader = ConvertShader(*parsed, lookup, errors);
    // Errors added during conversion do not fail the build; having at least one subshader is what
    // counts. A shader naming itself as fallback, for instance, is reported yet still returned.
    if (shader->GetSubShaderCount() > 0)
        return shader;
    // A source that declined a fallback gets no message here, but the result is null all the same.
    if (!parsed->noFallback)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
    ORVEX_DELETE(shader, kMemShader);
    return nullptr;
}

void DestroyCompiledShader(CompiledShader* shader)
{
    if (shader)
        ORVEX_DELETE(shader, kMemShader);
}

CompiledShader* ConvertShader(const ParserShader& parsed, ShaderLookup* lookup, ShaderErrors& errors)
{
    CompiledShader* shader = ORVEX_NEW(CompiledShader, kMemShader);
    shader->SetName(parsed.name);
    // The name is not stored in this case, because following it would lead back to the shader
    // being built.
    if (!parsed.fallback.empty() && parsed.fallback == parsed.name)
        errors.AddShaderError(FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0,
                              true);
    else
        shader->SetFallbackName(parsed.fallback);
    shader->SetCustomEditorName(parsed.customEditor);
    shader->GetDependencies() = parsed.dependencies;

    PropertySheet* sheet = ORVEX_NEW(PropertySheet, kMemShader);
    for (const ParserProperty& property : parsed.properties)
    {
        const FastPropertyName id(property.name.c_str());
        // A property with the gamma flag is marked as a color whatever its kind, so a float can be
        // marked here and still store its single number below.
        if (property.kind == kParserPropColor || (property.flags & kParserPropGamma))
            sheet->AddColorProperty(id);
        switch (property.kind)
        {
        case kParserPropTexture: {
            // The texture itself starts as null and the default is kept by name ID, with -1 when
            // the source gives none. Both dimension fields start from the declared dimension.
            TexEnv* env = sheet->SetTexture(id, nullptr);
            env->m_Dimension = property.textureDimension;
            env->m_PropertyDimension = property.textureDimension;
            env->m_DefaultNameID =
                property.textureDefault.empty() ? -1 : FastPropertyName(property.textureDefault.c_str()).index;
            break;
        }
        case kParserPropFloat:
        case kParserPropRange:
            sheet->SetFloat(id, property.defaultValue[0]);
            break;
        // Colors and vectors land here alike, stored as four numbers; the color mark made above is
        // what tells them apart.
        default:
            sheet->SetVector(id, Vector4f(property.defaultValue[0], property.defaultValue[1], property.defaultValue[2],
                                          property.defaultValue[3]));
            break;
        }
    }
    // The sheet is handed over here and is not released in this function.
    shader->SetDefaultProperties(sheet);

    for (const auto& parsedSubShader : parsed.subShaders)
        if (SubShader* subShader = ConvertSubShader(*parsedSubShader, lookup, errors))
            shader->AddSubShader(subShader);

    // Both steps work from names stored above, so they have to follow SetFallbackName and the
    // copying of the dependencies.
    shader->SetFallback(lookup);
    shader->ResolveDependencies(lookup);
    return shader;
}

SubShader* ConvertSubShader(const ParserSubShader& parsed, ShaderLookup* lookup, ShaderErrors& errors)
{
    SubShader* subShader = ORVEX_NEW(SubShader, kMemShader);
    for (const auto& basePass : parsed.passes)
    {
        switch (basePass->kind)
        {
        case kParserPassNormal:
            // A null pass is one this device has no use for; it is left out and the subshader goes
            // on without it.
            if (Pass* pass = ConvertPass(static_cast<const ParserPass&>(*basePass)))
                subShader->AppendPass(pass);
            break;
        case kParserPassUse:
            // One pass reference that yields nothing discards the whole subshader, including
            // passes already converted, because it would draw incompletely. ConvertShader then
            // moves on to the next one.
            if (AppendUsedPasses(*subShader, static_cast<const ParserUsePass&>(*basePass).name, lookup, errors) == 0)
            {
                ORVEX_DELETE(subShader, kMemShader);
                return nullptr;
            }
            break;
        case kParserPassGrab:
            subShader->AppendPass(ConvertGrabPass(static_cast<const ParserGrabPass&>(*basePass)));
            break;
        default:
            break;
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader;
}

Pass* ConvertPass(const ParserPass& parsed)
{
    const PassTagIDs ids = GetPassTagIDs();
    // Decided before anything is allocated, so returning null leaves nothing to free.
    if (!GetGraphicsCaps().hasDeferredShading && TagEquals(parsed.state.tags, ids.lightMode, ids.deferred))
        return nullptr;

    Pass* pass = ORVEX_NEW(Pass, kMemShader, Pass::kKindNormal);
    // Gathers the properties the pass depends on. State, programs and texture stages all add to
    // this one set, so a new property-driven value must be registered here too.
    GpuProgramUsedProperties& deps = pass->GetPropertyDependencies();
    ShaderState& state = pass->GetState();
    ConvertShaderState(state, parsed.state, deps);

    VertexChannelBindings& channels = pass->GetChannels();
    const ChannelBindings& parsedChannels = parsed.state.channelBindings;
    for (int i = 0; i < ChannelBindings::kTargetCount; ++i)
        channels.slots[i] = uint8_t(parsedChannels.source[i]);
    // The names cross over: the parsed target mask becomes inputMask and the parsed source mask
    // becomes channelMask.
    channels.inputMask = parsedChannels.targetMask;
    channels.channelMask = parsedChannels.sourceMask;

    pass->GetTags() = parsed.state.tags;
    pass->SetName(parsed.state.name);

    for (int stage = 0; stage < kParserProgramSlotCount; ++stage)
    {
        if (!parsed.programs[stage])
            continue;
        // The reference from creation is given up after attaching, so the state's own reference is
        // what keeps the program alive.
        Program* program = CreateProgram(*parsed.programs[stage], stage, parsed.state.programSetting, &deps);
        AttachProgram(state, stage, program);
        program->Release();
    }
    // Runs after the loop so that it sees the programs of all stages together.
    RemoveUnusableVariants(state);

    std::vector<FixedFunctionStageBinding>& stages = pass->GetStages();
    // Parsed and run-time stages match one to one by index, so order and count must stay the same.
    stages.resize(parsed.stages.size());
    for (size_t i = 0; i < parsed.stages.size(); ++i)
    {
        const ParserTexStage& from = parsed.stages[i];
        FixedFunctionStageBinding& to = stages[i];
        to.textureProperty = from.textureProperty;
        AddPassPropertyDependency(deps, from.textureProperty, 12);
        to.colorCombiner = from.colorCombiner;
        to.alphaCombiner = from.alphaCombiner;
        if (from.hasConstantColor)
        {
            // The color is resolved first and its dependencies are taken from the result, so a
            // component bound to a property is registered as well.
            to.constantColor = ResolveVector(from.constantColor);
            AddPassPropertyDependency(deps, to.constantColor);
            to.hasConstantColor = true;
        }
        to.usesLightmapMatrix = from.usesLightmapMatrix;
    }
    return pass;
}

Pass* ConvertGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = ORVEX_NEW(Pass, kMemShader, Pass::kKindGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    // Without a texture name in the source, the pass keeps the value it was created with.
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName(parsed.textureName.c_str()).index);
    return pass;
}

bool TextureStageDimensionSupported(const FixedFunctionStageBinding&, int dimension)
{
    // 3D textures are the one dimension that depends on a device capability here; the stage itself
    // plays no part in the answer.
    return dimension != kTexEnvDim3D || GetGraphicsCaps().has3DTextures;
}

bool IsRenderStateSupported(const Pass& pass)
{
    const ShaderState& state = pass.GetState();
    if (state.m_InvalidProgram)
        return false;
    // The blending of the key-0 variant: its values as the global state's own sheet gives them.
    const GlobalShaderState& context = GetGlobalShaderState();
    const auto value = [&](const FloatVal& v, int maximum) {
        const float f = ResolveFloatVal(v, &context.sheet, context);
        // NaN becomes 0 before the conversion, as clamp lets it through and turning it into an int
        // is undefined. Other values are clamped and then truncated: with a maximum of 10, 3.9
        // gives 3, 12 gives 10 and -2 gives 0.
        return std::isnan(f) ? 0 : int(std::clamp(f, 0.0f, float(maximum)));
    };
    const int src = value(state.m_SrcBlend, 10), dst = value(state.m_DstBlend, 10);
    const int srcAlpha = value(state.m_SrcBlendAlpha, 10), dstAlpha = value(state.m_DstBlendAlpha, 10);
    const int op = value(state.m_BlendOp, 20), opAlpha = value(state.m_BlendOpAlpha, 20);

    const GraphicsCaps& caps = GetGraphicsCaps();
    // Looks for a source factor built on the source color or a destination factor built on the
    // destination color; the alpha factors are not part of this test.
    const bool colorFactors = src == kBlendSrcColor || src == kBlendOneMinusSrcColor || dst == kBlendDstColor ||
                              dst == kBlendOneMinusDstColor;
    if (colorFactors && !caps.hasBlendColorFactors)
        return false;
    // One difference between color and alpha is enough to need the capability: src 5 with srcAlpha
    // 1 fails without it even if the operations agree.
    if (!caps.hasSeparateAlphaBlend && (src != srcAlpha || dst != dstAlpha || op != opAlpha))
        return false;
    const auto isSubtract = [](int o) { return o == kBlendOpSub || o == kBlendOpRevSub; };
    const auto isMinMax = [](int o) { return o == kBlendOpMin || o == kBlendOpMax; };
    if ((isSubtract(op) || isSubtract(opAlpha)) && !caps.hasBlendSubtract)
        return false;
    if ((isMinMax(op) || isMinMax(opAlpha)) && !caps.hasBlendMinMax)
        return false;
    // The range test relies on the logical operations being consecutive enum values.
    if (op >= kBlendOpLogicalFirst && op <= kBlendOpLogicalLast && !caps.hasLogicOps)
        return false;
    return true;
}

// Answers false when the subshader as a whole is unusable, possibly after some passes were already
// removed, so the caller must discard it then. shadowPassSeen is read as well as set, and its
// value carries over to the next call if the caller reuses the variable.
bool RemoveUnsupportedPasses(SubShader& subShader, const PropertySheet* defaults, bool& shadowPassSeen,
                             const char* shaderName)
{
    const PassTagIDs ids = GetPassTagIDs();
    if (subShader.GetPassCount() == 0)
    {
        PrintShaderWarning("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    // Indexed by render path, so GetPassTypeRenderPath has to stay within 0 to 5 for the passes
    // looked up here.
    bool removedPath[6] = {};
    bool removedLoosePass = false;
    for (int i = 0; i < subShader.GetPassCount();)
    {
        Pass& pass = *subShader.GetPass(i);
        // Must come before the pass type is read further down, as well as before the support test.
        pass.ParseLightModeTags();
        const bool shadow = IsShadowPass(pass, ids);
        if (pass.IsSupported(defaults, shaderName))
        {
            if (shadow)
                shadowPassSeen = true;
            ++i;
            continue;
        }
        if (shadow)
        {
            // The first unsupported shadow pass is tolerated if no shadow pass came before it. It
            // stays in the list but no longer counts as valid: three passes ending in such a one
            // leave validPassCount at 2, so AnalyzeSubShader looks for a caster in passes 0 and 1.
            if (shadowPassSeen)
                return false;
            --subShader.validPassCount;
            shadowPassSeen = true;
            ++i;
            continue;
        }
        const int32_t lightMode = pass.GetTag(ids.lightMode);
        if (lightMode != -1 && lightMode == ids.vertexLMRGBM)
        {
            // Just this pass goes and its render path is not marked. The index stays put after a
            // removal, because the next pass slides into the same position.
            subShader.RemovePass(i);
            --subShader.validPassCount;
            continue;
        }
        if (lightMode != -1 && lightMode != ids.vertex && lightMode != ids.vertexLM)
        {
            // Marks the whole path, as a path with one of its passes missing would render wrongly.
            // The other passes of that path go in the second loop.
            removedPath[GetPassTypeRenderPath(pass.GetPassType())] = true;
            subShader.RemovePass(i);
            --subShader.validPassCount;
            continue;
        }
        // What is left is a pass with no light mode or a plain vertex one. With fixed function
        // hardware the subshader is rejected at once; otherwise the pass is removed and the final
        // check decides.
        if (GetGraphicsCaps().hasFixedFunction)
            return false;
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' removed.\n", shaderName, pass.GetName().c_str());
        subShader.RemovePass(i);
        --subShader.validPassCount;
        removedLoosePass = true;
    }
    // A second loop is needed because passes may have been kept before a later one failed: if
    // passes 0 and 2 share a path and 2 is unsupported, pass 0 is taken out here.
    for (int i = 0; i < subShader.GetPassCount();)
    {
        if (removedPath[GetPassTypeRenderPath(subShader.GetPass(i)->GetPassType())])
        {
            subShader.RemovePass(i);
            --subShader.validPassCount;
        }
        else
            ++i;
    }
    if (subShader.GetPassCount() == 0)
    {
        PrintShaderWarning("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    // Losing a pass of this kind is acceptable if nothing but shadow passes remains, and the
    // subshader is then flagged as such. Any other remaining pass makes it unusable.
    if (removedLoosePass)
    {
        bool onlyShadow = true;
        for (const Pass* pass : subShader.GetPasses())
            onlyShadow = onlyShadow && IsShadowPass(*pass, ids);
        if (!onlyShadow)
        {
            PrintShaderWarning("Unsupported: '%s' - Has unsupported passes\n", shaderName);
            return false;
        }
        subShader.onlyShadowPassesLeft = true;
    }
    return true;
}

void AnalyzeSubShader(SubShader& subShader)
{
    const PassTagIDs ids = GetPassTagIDs();
    // These results are rebuilt from zero, so running the analysis again after passes were removed
    // gives fresh values.
    subShader.renderPathMask = 0;
    subShader.hasForwardAddPass = false;
    subShader.forwardAddWantsShadows = false;
    subShader.hasLitPass = false;
    bool hasAlwaysPass = false;
    for (const Pass* pass : subShader.GetPasses())
    {
        const int type = pass->GetPassType();
        if ((type >= kPassVertex && type <= kPassPrepassFinal) || type == kPassDeferred)
            subShader.renderPathMask |= 1 << GetPassTypeRenderPath(type);
        // Tests bits 0, 2 and 3 of the mask gathered so far; a subshader whose only path is bit 1
        // does not count as lit.
        if (subShader.renderPathMask & 0x0D)
            subShader.hasLitPass = true;
        if (type == kPassAlways)
            hasAlwaysPass = true;
        if (type == kPassForwardAdd)
        {
            subShader.hasForwardAddPass = true;
            // The tag counts by being present, whatever its value is.
            if (HasShadowKeywordVariants(pass->GetState()) || pass->GetTag(ids.shadowSupport) != -1)
                subShader.forwardAddWantsShadows = true;
        }
    }
    // Passes of the always type alone give the subshader paths 0 and 2 (1 + 4 = 5). This follows
    // the loop, so hasLitPass stays false for it.
    if (subShader.renderPathMask == 0 && hasAlwaysPass)
        subShader.renderPathMask = 5;

    // If this stays -1, Shader::GetShadowCasterPassIndex falls back to the first caster of the
    // whole form.
    subShader.shadowCasterPass = -1;
    for (int i = 0; i < subShader.validPassCount && i < subShader.GetPassCount(); ++i)
        if (subShader.GetPass(i)->GetTag(ids.lightMode) == ids.shadowCaster)
        {
            subShader.shadowCasterPass = i;
            break;
        }
    // This step can turn shadow casting off but does not turn it back on.
    if (subShader.GetTag(ids.forceNoShadowCasting) == ids.trueValue)
        subShader.castsShadows = false;

    // The value stays -1 both when the tag is absent and when its text cannot be read as a queue;
    // the second case also logs an error.
    subShader.queue = -1;
    const int32_t queue = subShader.GetTag(ids.queue);
    if (queue != -1)
    {
        int32_t value = -1;
        const char* text = GetTagName(queue);
        if (ParseRenderQueue(text, value))
            subShader.queue = value;
        else
            ErrorString((std::string("Undefined Queue: '") + text + "'").c_str());
    }
}

} // namespace ShaderLab

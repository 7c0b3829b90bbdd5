/*
 * Turns shader text into a ParserShader tree: ParseShader runs the scanner and the generated
 * parser over the text, and the parser's actions call the ParseContext methods here. Those methods
 * work in Begin/End pairs. Begin opens a fresh record or state copy, the records in between fill
 * it, and End hands it to its parent, so pairs must nest as sub-shader, pass, program,
 * sub-program. The context owns whatever is still open, and the tree owns it once it is handed
 * over. Token strings live in a stack allocator and are freed by the method that consumes them.
 * The shader name alone is kept in process-wide storage.
 */
#include "Runtime/ShadersAndMaterials/ParserShader.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/ShadersAndMaterials/Internal/ShaderLabScanner.h"
#include "Runtime/ShadersAndMaterials/Internal/ShaderParseContext.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <climits>
#include <cstring>

// The generated parser's entry (Internal/ShaderLabParser.y).
int shaderlab_yyparse(ShaderLab::ParseContext* ctx);

namespace ShaderLab
{
namespace
{
// One string shared by the whole process and built on first use, so each parse overwrites the name
// left by the one before.
std::string& ParsedShaderName()
{
    static std::string name;
    return name;
}

// The literal is 0 and the second member is the name's index, which makes the setting a reference
// to a property instead of a constant.
FloatVal BuiltinValue(const char* name)
{
    return FloatVal{0.0f, FastPropertyName(name).index};
}

} // namespace

// ---- channel bindings

ChannelBindings::ChannelBindings()
{
    // The array has no initialiser in the class, so it is filled here; -1 marks a target that
    // nothing feeds.
    for (int32_t& entry : source)
        entry = -1;
}

bool ChannelBindings::IsValidBinding(int sourceChannel, int target)
{
    // Target -1 and the free inputs 12-27 accept whatever source is given, even one that is out of
    // range.
    if (target == -1 || (target >= 12 && target <= 27))
        return true;
    if (sourceChannel == 0 && target == 0)
        return true;
    // Normal and colour are numbered the other way round on the two sides: source 1 goes with
    // target 2 and source 2 with target 1, so the pair (1, 1) is refused.
    if ((sourceChannel == 1 && target == 2) || (sourceChannel == 2 && target == 1))
        return true;
    return sourceChannel >= 3 && sourceChannel <= 7 && target >= 3 && target <= 11;
}

bool ChannelBindings::Bind(int sourceChannel, int target, bool check, ShaderErrors* errors)
{
    // Without check the pair is taken as it comes; the range tests below then decide what is
    // recorded.
    if (check && !IsValidBinding(sourceChannel, target))
    {
        if (errors)
            errors->AddShaderError(FormatString("Invalid channel binding (%d to %d)", sourceChannel, target), 0, false);
        return false;
    }
    // Only targets of the table are written and only channel numbers a mask can hold are marked.
    if (target >= 0 && target < kTargetCount)
    {
        source[target] = sourceChannel;
        targetMask |= 1u << target;
    }
    // Marked even when the target is outside the table: Bind(3, -1, ...) leaves source and
    // targetMask alone but sets bit 3 (value 8) in sourceMask.
    if (sourceChannel >= 0 && sourceChannel < 32)
        sourceMask |= 1u << sourceChannel;
    return true;
}

void ChannelBindings::Merge(const ChannelBindings& other)
{
    // Where both sides bind a target, other wins; targets that other leaves unbound keep their
    // present source. The 28 targets fit the 32-bit mask.
    for (int target = 0; target < kTargetCount; ++target)
        if (other.targetMask & (1u << target))
            source[target] = other.source[target];
    targetMask |= other.targetMask;
    sourceMask |= other.sourceMask;
}

// ---- state and records

StencilOpVals::StencilOpVals()
{
    comp.val = 8.0f; // always
}

ParserShaderState::ParserShaderState()
{
    zTest.val = 4.0f;
    zWrite.val = 1.0f;
    cull.val = 2.0f;
    srcBlend.val = 1.0f;
    srcBlendAlpha.val = 1.0f;
    // Fifteen is 1 + 2 + 4 + 8, one bit for each of the four colour channels.
    colorMask.val = 15.0f;
    // Only the fourth component is raised to one; the first three keep what VectorVal gives them.
    for (VectorVal* vector : {&color, &diffuse, &ambient, &specular, &emission})
        vector->val[3].val = 1.0f;
    stencilReadMask.val = 255.0f;
    stencilWriteMask.val = 255.0f;
    fogStart = BuiltinValue("orvex_FogStart");
    fogEnd = BuiltinValue("orvex_FogEnd");
    fogDensity = BuiltinValue("orvex_FogDensity");
    // A colour is referenced as a whole through the vector's own ref, unlike the three fog numbers
    // above, which carry an index each.
    fogColor.ref = FastPropertyName("orvex_FogColor").index;
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& names)
{
    // Starts from an empty set, so a second call replaces the keywords and does not add to them.
    keywords.Reset();
    for (const std::string& name : names)
    {
        // Past the registry's limit Create reports the name and answers the last index, which
        // belongs to another keyword: the name is left out instead.
        const int index = ShaderKeyword::Create(name.c_str());
        // The last index is ambiguous: it is also the answer for a full registry. Comparing the
        // names still lets through the keyword that really holds that index.
        if (index == kMaxShaderKeywords - 1 && name != ShaderKeyword::GetName(index))
            continue;
        keywords.Enable(index);
    }
}

void ParserSubProgram::AddVectorParam(const char* name, int type, int index, int dimension)
{
    // The place of the declaration decides: parameters that come before the first
    // AddConstantBuffer stay in the free list, and later ones join the newest buffer.
    std::vector<ParserVectorParam>& into = constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    into.push_back(ParserVectorParam{name, type, index, dimension});
}

void ParserSubProgram::AddMatrixParam(const char* name, int type, int index, int rowCount)
{
    std::vector<ParserMatrixParam>& into = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    into.push_back(ParserMatrixParam{name, type, index, rowCount});
}

void ParserSubProgram::AddTextureParam(const char* name, int index, int samplerIndex, int dimension)
{
    // The index must be settled before the sampler, which may copy it. After textures at 0 and 4,
    // a call with -1 and -1 gives index 5 and sampler 5; the count of textures plays no part.
    if (index < 0)
        index = textureParams.empty() ? 0 : textureParams.back().index + 1;
    if (samplerIndex < 0)
        samplerIndex = index;
    textureParams.push_back(ParserTextureParam{name, index, samplerIndex, dimension});
}

void ParserSubProgram::AddBufferParam(const char* name, int index)
{
    bufferParams.push_back(ParserBufferParam{name, index});
}

void ParserSubProgram::AddConstantBuffer(const char* name, int size)
{
    ParserConstantBuffer buffer;
    buffer.name = name;
    buffer.size = size;
    constantBuffers.push_back(std::move(buffer));
}

void ParserSubProgram::AddConstantBufferBinding(const char* name, int bindPoint)
{
    constantBufferBindings.push_back(ParserConstantBufferBinding{name, bindPoint});
}

// Sub-shaders delete their passes through base pointers, so this destructor is virtual and lets
// ~ParserPass free its programs.
ParserBasePass::~ParserBasePass() = default;

// Takes a copy of the state, because EndPass pops and deletes the original right afterwards.
ParserPass::ParserPass(const ParserShaderState& stateAtEnd) : ParserBasePass(kParserPassNormal), state(stateAtEnd) {}

ParserPass::~ParserPass()
{
    // The pass has owned these raw pointers since EndPass; unused slots are null, which delete
    // accepts.
    for (ParserProgram*& program : programs)
    {
        delete program;
        program = nullptr;
    }
}

void ParserProperty::SetAttributes(const std::vector<std::string>& words)
{
    static const struct
    {
        const char* name;
        int32_t flag;
    } kFlagWords[] = {
        {"HideInInspector", kParserPropHideInInspector},
        {"PerRendererData", kParserPropPerRendererData},
        {"NoScaleOffset", kParserPropNoScaleOffset},
        {"Normal", kParserPropNormal},
        {"HDR", kParserPropHDR},
        {"Gamma", kParserPropGamma},
        {"sRGB", kParserPropGamma},
    };
    for (const std::string& word : words)
    {
        bool isFlag = false;
        for (const auto& entry : kFlagWords)
        {
            if (StrICmp(word.c_str(), entry.name) == 0)
            {
                // Bits are OR-ed in, so a repeated word changes nothing. For the words "hdr" and
                // "Foo", flags gains 16 and only "Foo" lands in attributes.
                flags |= entry.flag;
                isFlag = true;
                break;
            }
        }
        if (!isFlag)
            attributes.push_back(word);
    }
}

bool IsRendererExcluded(int rendererType, const char* text)
{
    const char* name = nullptr;
    switch (rendererType)
    {
    case 0: name = "opengl"; break;
    case 1: name = "d3d9"; break;
    case 2: name = "d3d11"; break;
    case 3: name = "ps3"; break;
    case 6: name = "xbox360"; break;
    // The trailing space is part of the match: "gles " is not found in "gles3 ", so text for the
    // latter does not count as this renderer's.
    case 8: name = "gles "; break;
    case 12: name = "psp2"; break;
    case 13: name = "ps4"; break;
    case 14: name = "xboxone"; break;
    default: return false;
    }
    return text && std::strstr(text, name) == nullptr;
}

const std::string& GetParsedShaderName()
{
    return ParsedShaderName();
}

void SetParsedShaderName(const std::string& name)
{
    ParsedShaderName() = name;
}

// ---- parse context

ParseContext::~ParseContext()
{
    // A parse that stops halfway leaves open records behind, and they are freed here; after a
    // complete one the pointers are null. The shader itself belongs to ParseShader.
    for (ParserShaderState* state : states)
        delete state;
    ClearProgramSlots();
    delete subProgram;
    delete program;
    delete subShader;
    delete grabPass;
}

void ParseContext::PushState()
{
    // A nested block starts as a copy of the enclosing settings, and its own changes disappear
    // with PopState.
    states.push_back(new ParserShaderState(Top()));
}

void ParseContext::PopState()
{
    // The root is the parse entry's; the grammar pairs every push with a pop.
    if (states.size() > 1)
    {
        delete states.back();
        states.pop_back();
    }
}

void ParseContext::ClearProgramSlots()
{
    for (ParserProgram*& slot : programSlots)
    {
        delete slot;
        slot = nullptr;
    }
}

void ParseContext::AddError(const std::string& message)
{
    // Messages carry the context's current line; the last argument is false for an error and true
    // for a warning.
    errors->AddShaderError(message, line, false);
}

void ParseContext::AddWarning(const std::string& message)
{
    errors->AddShaderError(message, line, true);
}

void ParseContext::ReportParseError(const char* message)
{
    AddError(FormatString("Parse error: %s", message));
}

char* ParseContext::CopyToken(const char* text, size_t length)
{
    // One byte more than length for the terminator, since text need not end in a zero. The result
    // must go back through FreeToken.
    char* copy = static_cast<char*>(tokenAllocator->Allocate(length + 1, 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ParseContext::FreeToken(char* text)
{
    if (text)
        tokenAllocator->Deallocate(text);
}

void ParseContext::SetShaderName(char* name)
{
    // Both copies are taken before the token is released, so name must not be null.
    shader->name = name;
    ParsedShaderName() = name;
    FreeToken(name);
}

void ParseContext::AddProperty(char* name, char* description)
{
    property.name = name;
    property.description = description;
    FreeToken(name);
    FreeToken(description);
    // The attribute words gathered ahead of the property belong to it alone, hence the clear that
    // follows.
    property.SetAttributes(words);
    words.clear();
    shader->properties.push_back(std::move(property));
    // A moved-from record still holds its kind, flags and default numbers; without this reset they
    // would carry over into the next property.
    property = ParserProperty();
}

void ParseContext::AddTag(char* key, char* value)
{
    // A key given twice keeps its last value. Entries collect in tags until MergeTags moves them
    // to their owner and empties the map.
    tags[InternTagName(key)] = InternTagName(value);
    FreeToken(key);
    FreeToken(value);
}

void ParseContext::MergeTags(ParserTagMap& into)
{
    for (const auto& entry : tags)
        into[entry.first] = entry.second;
    tags.clear();
}

void ParseContext::BeginSubShader()
{
    PushState();
    delete subShader;
    subShader = new ParserSubShader();
}

void ParseContext::EndSubShader()
{
    // Tags and level of detail are read from the state on top of the stack, so this has to happen
    // before PopState deletes it.
    subShader->tags = Top().tags;
    subShader->lod = Top().lod;
    shader->subShaders.emplace_back(subShader);
    subShader = nullptr;
    PopState();
}

void ParseContext::BeginPass()
{
    PushState();
    // Programs and texture stages are collected in the context, not in a pass object, so leftovers
    // must go before a new pass starts.
    ClearProgramSlots();
    stages.clear();
}

void ParseContext::EndPass()
{
    ParserPass* pass = new ParserPass(Top());
    for (int slot = 0; slot < kParserProgramSlotCount; ++slot)
    {
        pass->programs[slot] = programSlots[slot];
        // Ownership passes to the new pass; a pointer left here would be deleted a second time by
        // ClearProgramSlots.
        programSlots[slot] = nullptr;
    }
    pass->stages = std::move(stages);
    stages.clear();
    subShader->passes.emplace_back(pass);
    PopState();
}

void ParseContext::BeginGrabPass()
{
    delete grabPass;
    // No state is pushed, because a grab pass keeps its name, texture and tags in its own record.
    grabPass = new ParserGrabPass();
}

void ParseContext::EndGrabPass()
{
    subShader->passes.emplace_back(grabPass);
    grabPass = nullptr;
}

void ParseContext::AddUsePass(char* reference)
{
    subShader->passes.emplace_back(new ParserUsePass(reference));
    FreeToken(reference);
}

void ParseContext::BeginProgram(char* type)
{
    static const char* const kSlotNames[kParserProgramSlotCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    programSlot = -1;
    // The search starts at 1 because slot 0 has a null name, which strcmp cannot take.
    for (int slot = 1; slot < kParserProgramSlotCount; ++slot)
        if (std::strcmp(type, kSlotNames[slot]) == 0)
            programSlot = slot;
    programType = type;
    FreeToken(type);
    if (programSlot < 0)
        AddError("Shader program had errors");
    delete program;
    // Made even for an unknown type, so that the sub-programs inside have a parent; EndProgram
    // then discards it together with them.
    program = new ParserProgram();
}

void ParseContext::EndProgram()
{
    if (programSlot < 0)
    {
        delete program;
    }
    else
    {
        if (programSlots[programSlot])
        {
            AddError(FormatString("Shader program of type '%s' already exists", programType.c_str()));
            // The later program replaces the earlier one, after the error has been logged.
            delete programSlots[programSlot];
        }
        programSlots[programSlot] = program;
    }
    program = nullptr;
}

void ParseContext::BeginSubProgram(char* api)
{
    // A sub-program without API text is kept for every renderer. A skipped one has a null
    // subProgram, and EndSubProgram then adds nothing.
    skipSubProgram = api && IsRendererExcluded(rendererType, api);
    FreeToken(api);
    delete subProgram;
    subProgram = skipSubProgram ? nullptr : new ParserSubProgram();
}

void ParseContext::EndSubProgram()
{
    if (subProgram)
        program->subPrograms.emplace_back(subProgram);
    subProgram = nullptr;
    skipSubProgram = false;
}

void ParseContext::BindChannel(char* sourceName, int target, bool check, ChannelBindings& bindings)
{
    // The name is resolved to a number before its token is freed. Bind's answer is dropped, as a
    // refusal is already logged in errors.
    const int sourceChannel = VertexChannelIndexFromName(sourceName);
    FreeToken(sourceName);
    bindings.Bind(sourceChannel, target, check, errors);
}

} // namespace ShaderLab

std::unique_ptr<ShaderLab::ParserShader> ParseShader(const char* text, size_t length, int rendererType,
                                                     ShaderErrors& errors)
{
    using namespace ShaderLab;
    if (!text)
        length = 0;
    // The length test comes first, so a null text, whose length is now 0, is never read.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }

    std::string& name = ParsedShaderName();
    name.clear();
    name.reserve(99);

    auto shader = std::make_unique<ParserShader>();
    StackAllocator tokenAllocator(32768, "ALLOC_TEMP_STRINGS");
    // Starts as a failure, so a text that is too long or a failed ScanBegin also returns null.
    int result = 1;
    {
        // Lives in an inner scope so that it is destroyed before the allocator and the shader it
        // points to.
        ParseContext context;
        context.errors = &errors;
        context.rendererType = rendererType;
        context.shader = shader.get();
        context.tokenAllocator = &tokenAllocator;
        // The root state: Top needs at least one entry, and PopState never removes the last one.
        context.states.push_back(new ParserShaderState());

        // The scanner counts in int; a text it cannot address is refused like a failed copy.
        if (length > size_t(INT_MAX) - 2)
            context.ReportParseError("out of dynamic memory in yy_scan_bytes()");
        else if (ScanBegin(context, text ? text : "", length))
            result = shaderlab_yyparse(&context);
        // Runs on every path, including those where ScanBegin failed or was not called.
        ScanEnd(context);
    }
    if (result != 0)
        return nullptr;
    return shader;
}

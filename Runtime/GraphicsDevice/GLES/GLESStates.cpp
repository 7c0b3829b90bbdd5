/*
 * Turns engine render-state descriptions into interned objects holding ready GL values, and moves
 * GL from the current object to a requested one. A request enters through a Set function, which
 * may swap in a variant for a dummy surface, a zero colour mask, a global bias or a forced cull
 * mode. The matching Apply function then compares that object with the one recorded in
 * DeviceStateGLES, issues calls and records the new one. CreateDefaultStateObjects has to run
 * first, because the blend, depth and raster steps read the current object without a null test.
 */
#include "Runtime/GraphicsDevice/GLES/GLESStates.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <cstring>

namespace
{
// Not owned here; the pointer has to be replaced or cleared through SetDeviceStateGLES before the
// state it points to goes away.
DeviceStateGLES* s_DeviceState = nullptr;

// Capability token for glEnable and glDisable; it is passed to GL only where caps.hasAlphaTestQCOM
// is set, since other drivers would answer with GL_INVALID_ENUM.
constexpr GLenum kGLAlphaTestQCOM = 0x0BC0;

// Indexed directly by the engine enumeration, so the order of entries has to follow it. The same
// table serves depth, stencil and alpha test functions. GL enumerants used here fit in 16 bits,
// which keeps the state objects small.
const uint16_t kCompareTable[kFuncCount] = {GL_ALWAYS, GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint16_t kBlendFactorTable[kBlendCount] = {
    GL_ZERO,      GL_ONE,       GL_DST_COLOR,           GL_SRC_COLOR,          GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
    GL_ONE_MINUS_SRC_ALPHA};
const uint16_t kBlendOpTable[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
const uint16_t kStencilOpTable[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// Key bytes of a description. The blend record has a padding byte that callers never set, so it
// is rebuilt field by field into zeroed storage; the other records have no padding.
std::array<uint8_t, sizeof(GfxBlendState)> BlendKey(const GfxBlendState& desc)
{
    std::array<uint8_t, sizeof(GfxBlendState)> key{};
    GfxBlendState zeroed;
    // Clearing the whole record first gives the padding a known value before the copy into the
    // key.
    std::memset(static_cast<void*>(&zeroed), 0, sizeof(zeroed));
    zeroed.renderTargetWriteMask = desc.renderTargetWriteMask;
    zeroed.srcBlend = desc.srcBlend;
    zeroed.dstBlend = desc.dstBlend;
    zeroed.srcBlendAlpha = desc.srcBlendAlpha;
    zeroed.dstBlendAlpha = desc.dstBlendAlpha;
    zeroed.blendOp = desc.blendOp;
    zeroed.blendOpAlpha = desc.blendOpAlpha;
    zeroed.alphaTest = desc.alphaTest;
    std::memcpy(key.data(), &zeroed, sizeof(zeroed));
    // the member stores above may leave the padding byte as the compiler likes: clear it again
    key[offsetof(GfxBlendState, alphaTest) + 1] = 0;
    return key;
}

// Copies the raw bytes, so it suits only records without padding, which the assertions below
// enforce. Equality is by bytes, not by value: slope biases of 0.0 and -0.0 give two raster
// objects, though the value comparisons in ApplyRasterStateGLES then find nothing to send.
template <typename Description>
std::array<uint8_t, sizeof(Description)> PlainKey(const Description& desc)
{
    std::array<uint8_t, sizeof(Description)> key;
    std::memcpy(key.data(), &desc, sizeof(desc));
    return key;
}

// Factors of one and zero for both colour and alpha give source * 1 + destination * 0 under the
// add equation, which is the same as no blending. Such a state is applied by disabling GL_BLEND.
bool IsBlendOff(const DeviceBlendState& s)
{
    return s.glSrcBlend == GL_ONE && s.glDstBlend == GL_ZERO && s.glSrcBlendAlpha == GL_ONE &&
           s.glDstBlendAlpha == GL_ZERO;
}

bool IsMinMax(uint16_t op)
{
    return op == GL_MIN_EXT || op == GL_MAX_EXT;
}

const GraphicsCapsGLES& GLESCaps()
{
    return gGraphicsCaps.gles;
}
} // namespace

// A field added to the blend record must also be copied in BlendKey; otherwise states differing
// only in that field would share one key and one object. A changed layout stops the build here.
static_assert(sizeof(GfxBlendState) == 12 && offsetof(GfxBlendState, alphaTest) == 10,
              "the blend record keeps one padding byte after the alpha test");
// PlainKey relies on this: padding bytes with arbitrary content would make equal descriptions miss
// each other in the sets.
static_assert(sizeof(GfxStencilState) == 12 && sizeof(GfxDepthState) == 2 && sizeof(GfxRasterState) == 12,
              "depth, stencil and raster records have no padding");

uint16_t GLCompareFunction(uint8_t func)
{
    return func < kFuncCount ? kCompareTable[func] : GL_ALWAYS;
}

uint16_t GLBlendFactor(uint8_t factor)
{
    return factor < kBlendCount ? kBlendFactorTable[factor] : GL_ONE;
}

// Values past the table, such as 5, give the invalid marker instead of a fallback operation.
// ApplyBlendStateGLES recognises the marker and leaves the GL equation alone.
uint16_t GLBlendOp(uint8_t op)
{
    return op < 5 ? kBlendOpTable[op] : kGLESInvalidBlendOp;
}

uint16_t GLStencilOp(uint8_t op)
{
    return op < kStencilOpCount ? kStencilOpTable[op] : GL_KEEP;
}

DeviceStateGLES* GetDeviceStateGLES()
{
    return s_DeviceState;
}

// Also hands the call filter the address of this state's dirty flags, so both registrations change
// together. Passing null detaches both and is needed before the state is destroyed.
void SetDeviceStateGLES(DeviceStateGLES* state)
{
    s_DeviceState = state;
    SetGLESCallFilterDirtyFlags(state ? &state->dirtyFlags : nullptr);
}

// The returned pointer stays valid as the set grows, because std::map does not move its nodes. It
// points into this state's own set, so it must not be used with another DeviceStateGLES or after
// entries are erased.
const DeviceBlendState* InternBlendState(DeviceStateGLES& state, const GfxBlendState& desc)
{
    const auto key = BlendKey(desc);
    auto it = state.blendStates.find(key);
    if (it != state.blendStates.end())
        return &it->second;
    DeviceBlendState object;
    // Taken from the key rather than from desc, so the stored description carries the cleared
    // padding byte too.
    std::memcpy(static_cast<void*>(&object.sourceState), key.data(), sizeof(key));
    object.glSrcBlend = GLBlendFactor(desc.srcBlend);
    object.glDstBlend = GLBlendFactor(desc.dstBlend);
    object.glSrcBlendAlpha = GLBlendFactor(desc.srcBlendAlpha);
    object.glDstBlendAlpha = GLBlendFactor(desc.dstBlendAlpha);
    object.glBlendOp = GLBlendOp(desc.blendOp);
    object.glBlendOpAlpha = GLBlendOp(desc.blendOpAlpha);
    // The GL value does not tell whether the test is on; the apply step decides that from
    // sourceState.alphaTest.
    object.glAlphaTest = GLCompareFunction(static_cast<uint8_t>(desc.alphaTest));
    return &state.blendStates.emplace(key, object).first->second;
}

const DeviceDepthState* InternDepthState(DeviceStateGLES& state, const GfxDepthState& desc)
{
    const auto key = PlainKey(desc);
    auto it = state.depthStates.find(key);
    if (it != state.depthStates.end())
        return &it->second;
    DeviceDepthState object;
    object.sourceState = desc;
    object.glDepthFunc = GLCompareFunction(desc.depthFunc);
    return &state.depthStates.emplace(key, object).first->second;
}

// Front and back faces are translated separately, even though the back values go unused on devices
// without two-sided stencil.
const DeviceStencilState* InternStencilState(DeviceStateGLES& state, const GfxStencilState& desc)
{
    const auto key = PlainKey(desc);
    auto it = state.stencilStates.find(key);
    if (it != state.stencilStates.end())
        return &it->second;
    DeviceStencilState object;
    object.sourceState = desc;
    object.glFuncFront = GLCompareFunction(desc.stencilFuncFront);
    object.glPassFront = GLStencilOp(desc.stencilPassOpFront);
    object.glFailFront = GLStencilOp(desc.stencilFailOpFront);
    object.glZFailFront = GLStencilOp(desc.stencilZFailOpFront);
    object.glFuncBack = GLCompareFunction(desc.stencilFuncBack);
    object.glPassBack = GLStencilOp(desc.stencilPassOpBack);
    object.glFailBack = GLStencilOp(desc.stencilFailOpBack);
    object.glZFailBack = GLStencilOp(desc.stencilZFailOpBack);
    return &state.stencilStates.emplace(key, object).first->second;
}

const DeviceRasterState* InternRasterState(DeviceStateGLES& state, const GfxRasterState& desc)
{
    const auto key = PlainKey(desc);
    auto it = state.rasterStates.find(key);
    if (it != state.rasterStates.end())
        return &it->second;
    DeviceRasterState object;
    object.sourceState = desc;
    return &state.rasterStates.emplace(key, object).first->second;
}

namespace
{
// `base` (the current state when null) with one field of its description changed, interned.
template <class Device, class Desc, class Field, class Value>
const Device* StateWithField(DeviceStateGLES& state, const Device* base, const Device* current, Field Desc::*field,
                             Value value, const Device* (*intern)(DeviceStateGLES&, const Desc&))
{
    // The current object must exist when base is null, since its description is read next.
    if (!base)
        base = current;
    // The value is narrowed to the field's type before the comparison, as it would be when stored.
    // A match saves the copy and the map search.
    if (base->sourceState.*field == static_cast<Field>(value))
        return base;
    // Copying the whole description keeps the other fields. For example, mask 0 on a state with
    // mask 15 interns a twin with the same factors and operations, and asking again returns that
    // same pointer.
    Desc desc = base->sourceState;
    desc.*field = static_cast<Field>(value);
    return intern(state, desc);
}
} // namespace

const DeviceBlendState* BlendStateWithColorMask(DeviceStateGLES& state, const DeviceBlendState* base, uint32_t mask)
{
    return StateWithField(state, base, state.blendState, &GfxBlendState::renderTargetWriteMask, mask, &InternBlendState);
}

const DeviceBlendState* BlendStateWithAlphaTest(DeviceStateGLES& state, const DeviceBlendState* base, uint8_t func)
{
    return StateWithField(state, base, state.blendState, &GfxBlendState::alphaTest, func, &InternBlendState);
}

const DeviceDepthState* DepthStateWithWrite(DeviceStateGLES& state, const DeviceDepthState* base, uint8_t write)
{
    return StateWithField(state, base, state.depthState, &GfxDepthState::depthWrite, write, &InternDepthState);
}

const DeviceStencilState* StencilStateWithWriteMask(DeviceStateGLES& state, const DeviceStencilState* base,
                                                    uint8_t mask)
{
    return StateWithField(state, base, state.stencilState, &GfxStencilState::writeMask, mask, &InternStencilState);
}

const DeviceRasterState* RasterStateWithCullMode(DeviceStateGLES& state, const DeviceRasterState* base,
                                                 int32_t cullMode)
{
    return StateWithField(state, base, state.rasterState, &GfxRasterState::cullMode, cullMode, &InternRasterState);
}

// The sum starts from base, so callers should pass the unbiased object each time; a null base
// starts from the current object, including any global bias already in it. With depthBias 1 and
// globalBias 0.5 the sum 1.5 is stored as 1, and -1 with 0.5 gives 0.
const DeviceRasterState* RasterStateWithGlobalBias(DeviceStateGLES& state, const DeviceRasterState* base,
                                                   float globalBias, float globalSlopeBias)
{
    if (!base)
        base = state.rasterState;
    // Exact comparison with zero is meant here: it skips interning in the common case of no global
    // bias.
    if (globalBias == 0.0f && globalSlopeBias == 0.0f)
        return base;
    GfxRasterState desc = base->sourceState;
    desc.depthBias = static_cast<int32_t>(static_cast<float>(desc.depthBias) + globalBias);
    desc.slopeScaledDepthBias = desc.slopeScaledDepthBias + globalSlopeBias;
    return InternRasterState(state, desc);
}

void ApplyBlendStateGLES(DeviceStateGLES& state, const DeviceBlendState* blend, float alphaRef)
{
    const GraphicsCapsGLES& caps = GLESCaps();
    // A greater-than test against a reference of at most 0.01 rejects almost nothing, so on
    // devices with this flag it is switched off: 0.005 drops the test, 0.5 keeps it. The swap
    // comes before the comparison with the current object, so repeating the same request still
    // returns early.
    if (caps.dropNegligibleAlphaTest && blend->sourceState.alphaTest == kFuncGreater && alphaRef <= 0.01f)
        blend = BlendStateWithAlphaTest(state, blend, kFuncDisabled);

    // Kept in a local because state.blendState is overwritten below, while the alpha test step at
    // the end still needs the previous description.
    const DeviceBlendState* old = state.blendState;
    if (blend == old && alphaRef == state.alphaRef)
        return;

    if (blend != old)
    {
        state.blendState = blend;
        const uint32_t mask = blend->sourceState.renderTargetWriteMask;
        if (mask != old->sourceState.renderTargetWriteMask)
            GLESEntryPoints.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0,
                                        (mask & kColorWriteB) != 0, (mask & kColorWriteA) != 0);

        // Judged from the recorded object rather than by asking GL, so GL_BLEND must not be
        // toggled elsewhere without updating state.blendState.
        const bool oldOff = IsBlendOff(*old);
        if (IsBlendOff(*blend))
        {
            if (!oldOff)
                GLESEntryPoints.glDisable(GL_BLEND);
        }
        else
        {
            if (oldOff)
                GLESEntryPoints.glEnable(GL_BLEND);
            // Factors are not sent while blending is off, so GL may still hold those of an earlier
            // state. Going from alpha blending to off and then to additive, a comparison with the
            // off state says nothing about what GL holds, hence the forced send when oldOff is
            // set.
            if (oldOff || blend->glSrcBlend != old->glSrcBlend || blend->glDstBlend != old->glDstBlend ||
                blend->glSrcBlendAlpha != old->glSrcBlendAlpha || blend->glDstBlendAlpha != old->glDstBlendAlpha)
                GLESEntryPoints.glBlendFuncSeparate(blend->glSrcBlend, blend->glDstBlend, blend->glSrcBlendAlpha,
                                                    blend->glDstBlendAlpha);
            // The equation is forced for the same reason as the factors: an off state may have
            // recorded an operation that was not sent.
            if (oldOff || blend->glBlendOp != old->glBlendOp || blend->glBlendOpAlpha != old->glBlendOpAlpha)
            {
                // One call sets both equations, so a min or max in either the colour or the alpha
                // operation withholds both on devices without support.
                const bool minMaxRefused =
                    !gGraphicsCaps.hasBlendMinMax && (IsMinMax(blend->glBlendOp) || IsMinMax(blend->glBlendOpAlpha));
                // an operation GL has no equivalent for would only leave an error behind; GL keeps
                // the previous equation either way
                const bool invalid =
                    blend->glBlendOp == kGLESInvalidBlendOp || blend->glBlendOpAlpha == kGLESInvalidBlendOp;
                if (!minMaxRefused && !invalid)
                    GLESEntryPoints.glBlendEquationSeparate(blend->glBlendOp, blend->glBlendOpAlpha);
            }
        }
    }

    // Reached also when just the reference changed, in which case the blend object is the same and
    // the block above was skipped. Function and reference travel in one GL call, so a change of
    // either sends both.
    if (caps.hasAlphaTestQCOM &&
        (blend->sourceState.alphaTest != old->sourceState.alphaTest || alphaRef != state.alphaRef))
    {
        if (blend->sourceState.alphaTest != kFuncDisabled)
        {
            if (GLESExtensionFunctions.glAlphaFuncQCOM)
                GLESExtensionFunctions.glAlphaFuncQCOM(blend->glAlphaTest, alphaRef);
            GLESEntryPoints.glEnable(kGLAlphaTestQCOM);
        }
        else
        {
            GLESEntryPoints.glDisable(kGLAlphaTestQCOM);
        }
    }
    // Stored even where the alpha test extension is absent; otherwise the early return above would
    // fail for a repeated request.
    state.alphaRef = alphaRef;
}

void ApplyDepthStateGLES(DeviceStateGLES& state, const DeviceDepthState* depth)
{
    const DeviceDepthState* old = state.depthState;
    if (depth == old)
        return;
    state.depthState = depth;
    // A disabled depth function means no depth test at all, so it maps to the GL capability and
    // not to a comparison. When the test comes back on, the function is sent as well, because it
    // differs from the disabled one by definition.
    if (depth->sourceState.depthFunc != old->sourceState.depthFunc)
    {
        if (depth->sourceState.depthFunc == kFuncDisabled)
        {
            GLESEntryPoints.glDisable(GL_DEPTH_TEST);
        }
        else
        {
            if (old->sourceState.depthFunc == kFuncDisabled)
                GLESEntryPoints.glEnable(GL_DEPTH_TEST);
            GLESEntryPoints.glDepthFunc(depth->glDepthFunc);
        }
    }
    // The write mask is tracked apart from the test, but GL writes no depth while GL_DEPTH_TEST is
    // disabled, whatever the mask says.
    if (depth->sourceState.depthWrite != old->sourceState.depthWrite)
        GLESEntryPoints.glDepthMask(depth->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

// Unlike the other apply steps, this sends the complete stencil setup whenever the object or the
// reference differs. The reference is part of glStencilFunc and not of the interned description,
// so it has to be compared separately.
void ApplyStencilStateGLES(DeviceStateGLES& state, const DeviceStencilState* stencil, int32_t stencilRef)
{
    if (stencil == state.stencilState && stencilRef == state.stencilRef)
        return;
    state.stencilState = stencil;
    const GfxStencilState& s = stencil->sourceState;
    if (s.stencilEnable)
        GLESEntryPoints.glEnable(GL_STENCIL_TEST);
    else
        GLESEntryPoints.glDisable(GL_STENCIL_TEST);
    if (gGraphicsCaps.hasTwoSidedStencil)
    {
        GLESEntryPoints.glStencilFuncSeparate(GL_FRONT, stencil->glFuncFront, stencilRef, s.readMask);
        // GL takes the operations in the order stencil fail, depth fail, pass, which is not the
        // order of the fields in DeviceStencilState.
        GLESEntryPoints.glStencilOpSeparate(GL_FRONT, stencil->glFailFront, stencil->glZFailFront,
                                            stencil->glPassFront);
        GLESEntryPoints.glStencilFuncSeparate(GL_BACK, stencil->glFuncBack, stencilRef, s.readMask);
        GLESEntryPoints.glStencilOpSeparate(GL_BACK, stencil->glFailBack, stencil->glZFailBack, stencil->glPassBack);
    }
    else
    {
        // Without two-sided stencil the front values apply to both faces and the back half of the
        // description has no effect.
        GLESEntryPoints.glStencilFunc(stencil->glFuncFront, stencilRef, s.readMask);
        GLESEntryPoints.glStencilOp(stencil->glFailFront, stencil->glZFailFront, stencil->glPassFront);
    }
    GLESEntryPoints.glStencilMask(s.writeMask);
    state.stencilRef = stencilRef;
}

void ApplyRasterStateGLES(DeviceStateGLES& state, const DeviceRasterState* raster)
{
    const DeviceRasterState* old = state.rasterState;
    if (raster == old)
        return;
    state.rasterState = raster;
    const GfxRasterState& s = raster->sourceState;
    const GfxRasterState& o = old->sourceState;
    if (s.cullMode != o.cullMode)
    {
        // Any mode other than back or front disables culling. The face is sent before enabling,
        // since GL may hold the other face from an earlier state.
        if (s.cullMode == kCullBack || s.cullMode == kCullFront)
        {
            GLESEntryPoints.glCullFace(s.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            GLESEntryPoints.glEnable(GL_CULL_FACE);
        }
        else
        {
            GLESEntryPoints.glDisable(GL_CULL_FACE);
        }
    }
    // Compared as floats because that is what GL receives: 16777216 and 16777217 round to the same
    // float, so switching between them sends nothing.
    const float bias = static_cast<float>(s.depthBias);
    if (bias != static_cast<float>(o.depthBias) || s.slopeScaledDepthBias != o.slopeScaledDepthBias)
    {
        GLESEntryPoints.glPolygonOffset(s.slopeScaledDepthBias, bias);
        // The offset capability stays on if either term is nonzero; a slope bias alone is enough
        // to need it.
        if (bias == 0.0f && s.slopeScaledDepthBias == 0.0f)
            GLESEntryPoints.glDisable(GL_POLYGON_OFFSET_FILL);
        else
            GLESEntryPoints.glEnable(GL_POLYGON_OFFSET_FILL);
    }
}

// With a real colour surface, blend must not be null because its mask is read. Requests with mask
// 0 collapse onto one shared object, since blend factors cannot matter when no colour is written,
// and this saves GL calls between them. An active alpha test is carried over, because discarded
// fragments still affect depth and stencil.
void SetBlendStateGLES(DeviceStateGLES& state, const DeviceBlendState* blend, float alphaRef, bool colorIsDummy)
{
    if (colorIsDummy)
        blend = BlendStateWithColorMask(state, blend, 0);
    else if (blend->sourceState.renderTargetWriteMask == 0)
        blend = blend->sourceState.alphaTest != kFuncDisabled
                    ? BlendStateWithAlphaTest(state, state.noColorOutputState, blend->sourceState.alphaTest)
                    : state.noColorOutputState;
    ApplyBlendStateGLES(state, blend, alphaRef);
}

// With a dummy depth surface the requested object is ignored, so both testing and writing are off.
void SetDepthStateGLES(DeviceStateGLES& state, const DeviceDepthState* depth, bool depthIsDummy)
{
    ApplyDepthStateGLES(state, depthIsDummy ? state.depthOffState : depth);
}

// The cull override works on the biased object, so both adjustments end up in the final state.
// kCullUnknown means no override and keeps the material's own cull mode.
void SetRasterStateGLES(DeviceStateGLES& state, const DeviceRasterState* raster, float globalBias,
                        float globalSlopeBias, int32_t forcedCullMode)
{
    raster = RasterStateWithGlobalBias(state, raster, globalBias, globalSlopeBias);
    if (forcedCullMode != kCullUnknown)
        raster = RasterStateWithCullMode(state, raster, forcedCullMode);
    ApplyRasterStateGLES(state, raster);
}

// The depth-off object has to be interned before ApplyDefaultGLState, which makes it the current
// depth state.
void CreateDefaultStateObjects(DeviceStateGLES& state)
{
    GfxDepthState depthOff;
    depthOff.depthWrite = 0;
    depthOff.depthFunc = kFuncDisabled;
    state.depthOffState = InternDepthState(state, depthOff);

    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    state.noColorOutputState = InternBlendState(state, noColor);

    ApplyDefaultGLState(state);
}

// Sends its calls without comparing, because the recorded objects may not match GL at this point.
// Calls and records must agree: if a default in the Gfx descriptions changes, the matching calls
// here have to change too, or later comparisons start from a wrong base.
void ApplyDefaultGLState(DeviceStateGLES& state)
{
    auto& gl = GLESEntryPoints;
    state.depthState = state.depthOffState;
    // The function has no effect while the test is off, and ApplyDepthStateGLES sends a new one
    // when it turns the test on.
    gl.glDepthFunc(GL_NEVER);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);

    state.blendState = InternBlendState(state, GfxBlendState());
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    if (GLESCaps().hasAlphaTestQCOM)
        gl.glDisable(kGLAlphaTestQCOM);

    state.stencilState = InternStencilState(state, GfxStencilState());
    gl.glDisable(GL_STENCIL_TEST);
    gl.glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, 255);
    gl.glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, 255);
    gl.glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glStencilMask(255);

    state.rasterState = InternRasterState(state, GfxRasterState());
    gl.glCullFace(GL_BACK);
    gl.glEnable(GL_CULL_FACE);
    // The offset values themselves are not reset; they do nothing while disabled, and
    // ApplyRasterStateGLES sends both before enabling the capability.
    gl.glDisable(GL_POLYGON_OFFSET_FILL);

    state.scissorEnabled = 0;
    gl.glDisable(GL_SCISSOR_TEST);
}

// Marks the cached unit with values set apart from ordinary ones. Zero would not do for the
// texture, as 0 is a name that can be bound in GL.
void ResetTextureUnitGLES(TextureUnitStateGLES& unit)
{
    for (float& c : unit.color)
        c = -1.0f;
    unit.reservedValue = 1000000.0f;
    unit.texture = 0xFFFFFFFFu;
    unit.combinerA = -1;
    unit.combinerB = -1;
    unit.dimension = kTexDimNone;
}

// Needs CreateDefaultStateObjects to have run, since the defaults use the interned depth-off
// object. Interned objects are kept, so pointers held by callers stay valid. Program and texture
// entries are reset in the record alone, without GL calls.
void ResetDeviceStateGLES(DeviceStateGLES& state)
{
    for (TextureUnitStateGLES& unit : state.textures)
        ResetTextureUnitGLES(unit);
    state.textureCount = 0;
    state.activeTextureUnit = 0;
    state.currentProgram = 0;
    // A reference of -1 differs from any ordinary one, so the next stencil request with reference
    // 0, say, is sent in full even if its object is already current. The alpha reference works the
    // same way for the blend step.
    state.alphaRef = -1.0f;
    state.stencilRef = -1;
    state.userBackface = 0;
    // The fixed-function values repeat the member initialisers of DeviceStateGLES, so a reset
    // device builds the same keys as a new one; change both together.
    for (int32_t& type : state.ffLightTypes)
        type = 1;
    state.ffLightCount = 0;
    state.ffLighting = 0;
    state.ffSeparateSpecular = 0;
    state.ffColorMaterial = 255;
    state.ffVertexColor = 1;
    ApplyDefaultGLState(state);
}

// The OpenGL ES device's program side: binding GLSL programs with their gathered values, the
// per-draw preparation (built-in matrices by dirty bits, uniform blocks), per-draw property
// overrides and the device's uniform blocks.

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include <cstring>

namespace
{
// Object-matrix binding order.
enum
{
    // These values index the array that GetBuiltinObjectMatrixBindings returns, so their order
    // must match the one the program parameters are stored in.
    kObjectMatrixMVP = 0,
    kObjectMatrixModelView = 1,
    kObjectMatrixObject2World = 2,
    kObjectMatrixWorld2Object = 3,
    kObjectMatrixTransposeModelView = 4,
    kObjectMatrixInvTransModelView = 5,
    kObjectMatrixNormal = 6,
};

// A matrix that can't be inverted, such as one with a zero scale, yields the identity, so no
// undefined numbers reach the program.
Matrix4x4f InverseOf(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    if (!Matrix4x4f::Invert(m, inverse))
        inverse.SetIdentity();
    return inverse;
}

Matrix4x4f TransposeOf(const Matrix4x4f& m)
{
    Matrix4x4f t = m;
    t.Transpose();
    return t;
}
} // namespace

// Drops every pointer that depends on the current program, along with its matrix bindings, so no
// later upload uses stale locations. It makes no GL call; a null m_CurrentProgram is what sends
// the next draw to the fixed-function path.
void GfxDeviceGLES::ClearCurrentProgram()
{
    m_CurrentProgram = nullptr;
    m_CurrentParams = nullptr;
    m_UniformScratch.clear();
    m_CurrentUniformCache = nullptr;
    m_CurrentConstantBuffers = nullptr;
    SetBuiltinObjectMatrixBindings(kShaderVertex, nullptr);
}

// Only the vertex entries are read: a GLSL program is bound as a whole. A missing program or
// record, or a program of another kind, clears the current program and so selects fixed function.
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         const GpuProgramParameters* const params[kShaderTypeCount],
                                         const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    GpuProgram* program = programs ? programs[kShaderVertex] : nullptr;
    const GpuProgramParameters* record = params ? params[kShaderVertex] : nullptr;
    if (!program || program->GetKind() != kGpuProgramKindGLSL || !record)
    {
        ClearCurrentProgram();
        return;
    }
    GlslGpuProgramGLES* glsl = static_cast<GlslGpuProgramGLES*>(program);
    m_CurrentProgram = program;
    m_CurrentParams = record;
    const uint8_t* values = paramsBuffer ? paramsBuffer[kShaderVertex] : nullptr;
    const size_t size = values ? size_t(record->GetValuesSize()) : 0;
    // The values are copied into the device's own buffer, whose size follows the record. Without
    // values it shrinks to 0 and ApplyGpuProgram gets null.
    m_UniformScratch.resize(size);
    if (size)
        std::memcpy(m_UniformScratch.data(), values, size);
    glsl->ApplyGpuProgram(*record, values ? m_UniformScratch.data() : nullptr);
    // These pointers refer into the record and the program, not to copies, so both must outlive
    // their time as current; DestroyGpuProgram clears them for that reason.
    m_CurrentConstantBuffers = &record->GetConstantBuffers();
    SetBuiltinObjectMatrixBindings(kShaderVertex, record->GetObjectMatrixBindings());
    m_CurrentUniformCache = &glsl->GetUniformCache();
}

// A constantBufferWord of 0 means a plain uniform, with slot.index as its location. Any other
// value is the key of a uniform block, and slot.index is then the position inside that block. A
// block that can't be found is skipped silently.
void GfxDeviceGLES::UploadBuiltinMatrix(const BuiltinObjectMatrixSlot& slot, const float* matrix, bool normalMatrix)
{
    auto& gl = GLESEntryPoints;
    if (slot.constantBufferWord == 0)
    {
        if (normalMatrix)
        {
            // Takes the first three floats of each of the first three columns; elements 3, 7 and
            // 11 and the translation in 12 to 14 are left out.
            const float upper[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                    matrix[6], matrix[8], matrix[9], matrix[10]};
            gl.glUniformMatrix3fv(slot.index, 1, GL_FALSE, upper);
        }
        else
        {
            gl.glUniformMatrix4fv(slot.index, 1, GL_FALSE, matrix);
        }
        return;
    }
    if (!m_CurrentConstantBuffers)
        return;
    for (const GpuProgramConstantBuffer& buffer : *m_CurrentConstantBuffers)
    {
        // The key is made from name and size together, so both must agree with the block the slot
        // was recorded for.
        if (ConstantBuffersGLES::Key(buffer.nameID, buffer.size) != uint32_t(slot.constantBufferWord))
            continue;
        const int index = m_State.uniformBuffers.Find(buffer.nameID, buffer.bindIndex, buffer.size);
        if (index < 0)
            return;
        if (normalMatrix)
        {
            // a mat3 in a block is three columns of four floats
            const float columns[12] = {matrix[0], matrix[1], matrix[2],  0, matrix[4],  matrix[5],
                                       matrix[6], 0,         matrix[8], matrix[9], matrix[10], 0};
            // Block writes are collected and reach GL with the Flush at the end of BeforeDrawCall.
            m_State.uniformBuffers.Write(index, slot.index, columns, int32_t(sizeof(columns)));
        }
        else
        {
            m_State.uniformBuffers.Write(index, slot.index, matrix, 16 * int32_t(sizeof(float)));
        }
        return;
    }
}

// Last step before a GL draw: refreshes the world-view product, chooses a fixed-function program
// if none is set, and uploads just the matrices that changed and that the program uses. Callers
// must check m_SkipDraw afterwards.
void GfxDeviceGLES::BeforeDrawCall()
{
    ActivateRenderTargetsGLES();
    // A copy is needed because the world and view bits are cleared below, before the uploads that
    // depend on them.
    uint32_t dirty = m_State.dirtyFlags;
    bool worldOrView = (dirty & (kGLESDirtyWorld | kGLESDirtyView)) != 0;
    if (worldOrView || m_State.worldViewStale)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrix(kShaderMatView), &m_State.worldMatrix,
                            &m_State.worldViewMatrix);
        m_State.worldViewStale = false;
        m_State.dirtyFlags &= ~(kGLESDirtyWorld | kGLESDirtyView);
    }

    // Comes before the program selection, which uploads these values.
    WriteFixedFunctionValues();
    m_SkipDraw = false;
    if (!m_CurrentProgram)
    {
        if (!SelectFixedFunctionProgram())
        {
            // a configuration that failed to build draws nothing rather than with whatever
            // program was current; the matrices stay due for the next draw
            m_SkipDraw = true;
            m_State.dirtyFlags |= dirty;
            return;
        }
        // a program made current just now needs every matrix of this draw (the world-view
        // product is already up to date)
        dirty |= m_State.dirtyFlags;
        worldOrView = (dirty & (kGLESDirtyWorld | kGLESDirtyView)) != 0;
        m_State.dirtyFlags &= ~(kGLESDirtyWorld | kGLESDirtyView);
    }

    const BuiltinObjectMatrixSlot* slots = GetBuiltinObjectMatrixBindings(kShaderVertex);
    if (slots)
    {
        const Matrix4x4f& worldView = m_State.worldViewMatrix;
        // A negative index means that the program doesn't use this matrix. This is the one matrix
        // here that also depends on the projection.
        if (slots[kObjectMatrixMVP].index >= 0 && (dirty & (kGLESDirtyWorld | kGLESDirtyView | kGLESDirtyProjection)))
        {
            Matrix4x4f mvp;
            MultiplyMatrices4x4(&GetDeviceProjectionMatrix(), &worldView, &mvp);
            UploadBuiltinMatrix(slots[kObjectMatrixMVP], mvp.GetPtr(), false);
        }
        if (worldOrView)
        {
            if (slots[kObjectMatrixModelView].index >= 0)
                UploadBuiltinMatrix(slots[kObjectMatrixModelView], worldView.GetPtr(), false);
            if (slots[kObjectMatrixTransposeModelView].index >= 0)
                UploadBuiltinMatrix(slots[kObjectMatrixTransposeModelView], TransposeOf(worldView).GetPtr(), false);
            const bool wantsInverse =
                slots[kObjectMatrixInvTransModelView].index >= 0 || slots[kObjectMatrixNormal].index >= 0;
            // The inverse is the costly part, so it is computed once for both users and only if
            // one of them exists.
            if (wantsInverse)
            {
                // Normals need the inverse transpose to stay perpendicular under uneven scale: a
                // scale of 2 along x becomes 0.5 for the normal's x.
                const Matrix4x4f invTrans = TransposeOf(InverseOf(worldView));
                if (slots[kObjectMatrixInvTransModelView].index >= 0)
                    UploadBuiltinMatrix(slots[kObjectMatrixInvTransModelView], invTrans.GetPtr(), false);
                // the upper 3x3 of the inverse of an affine matrix is the inverse of its upper 3x3
                if (slots[kObjectMatrixNormal].index >= 0)
                    UploadBuiltinMatrix(slots[kObjectMatrixNormal], invTrans.GetPtr(), true);
            }
        }
        // These two depend on the world matrix alone, so a camera change by itself doesn't upload
        // them again.
        if (dirty & kGLESDirtyWorld)
        {
            if (slots[kObjectMatrixObject2World].index >= 0)
                UploadBuiltinMatrix(slots[kObjectMatrixObject2World], m_State.worldMatrix.GetPtr(), false);
            if (slots[kObjectMatrixWorld2Object].index >= 0)
                UploadBuiltinMatrix(slots[kObjectMatrixWorld2Object], InverseOf(m_State.worldMatrix).GetPtr(),
                                    false);
        }
    }
    // Has to come after all matrix writes, or the draw would read blocks without them.
    m_State.uniformBuffers.Flush();
}

// Overrides single values on top of what SetShadersThreadable applied, so it must be called after
// it. With fixed function there is no current record and nothing happens.
void GfxDeviceGLES::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_CurrentProgram || !m_CurrentParams)
        return;
    const int32_t count = EngineGetMaterialPropertyCount(block);
    for (int32_t i = 0; i < count; ++i)
    {
        MaterialBlockProperty property;
        if (!EngineGetMaterialProperty(block, i, &property))
            continue;
        if (property.isTexture)
        {
            // The dimension is part of the lookup, so a 2D texture doesn't land on a cube sampler
            // of the same name.
            const GpuProgramTextureParam* texture =
                m_CurrentParams->FindTextureParam(property.nameID, property.textureDimension);
            if (texture)
                SetTextureThroughDevice(texture->index, texture->samplerIndex, property.texture,
                                        TextureDimension(texture->dimension), 0.0f);
            continue;
        }
        int32_t constantBuffer = -1;
        const GpuProgramValueParam* param = m_CurrentParams->FindParam(property.nameID, &constantBuffer);
        // a block member's index is a byte offset, not a location
        if (!param || constantBuffer >= 0 || param->rows != property.rows || !property.value)
            continue;
        // Four rows are set as a matrix and one row as a vector or scalar; other row counts are
        // ignored. The vector path also needs the current program's uniform cache.
        if (property.rows == 4)
            SetUniformMatrix4(param->index, property.value);
        else if (property.rows == 1 && m_CurrentUniformCache)
            SetUniformVector(*m_CurrentUniformCache, param->type == kShaderParamInt || param->type == kShaderParamBool,
                             param->index, property.value, param->columns);
    }
}

void GfxDeviceGLES::DestroySubProgram(ShaderLab::SubProgram* subprogram)
{
    EngineDestroySubProgram(subprogram);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // Clearing first keeps m_CurrentProgram and the cached pointers from referring to a destroyed
    // program; the next draw falls back to fixed function.
    if (program && program == m_CurrentProgram)
        ClearCurrentProgram();
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void GfxDeviceGLES::GetOrCreateConstantBuffer(int32_t nameID, int32_t size)
{
    m_State.uniformBuffers.GetOrCreate(nameID, size);
}

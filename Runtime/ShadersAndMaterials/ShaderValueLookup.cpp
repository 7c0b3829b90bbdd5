#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

namespace ShaderLab
{
namespace
{
const Vector4f kZeroVector(0, 0, 0, 0);
const uint32_t kNoBuffer = 0;
TexEnv* s_DefaultTexEnvs = nullptr;
} // namespace

const float* GetFloatValue(const PropertySheet*, const GlobalShaderState&, int32_t id, int32_t* status)
{
    *status = id == -1 ? kLookupNoName : kLookupMissing;
    return &kZeroVector.x;
}

const Vector4f* GetVectorValue(const PropertySheet*, const GlobalShaderState&, int32_t id, int32_t* status)
{
    *status = id == -1 ? kLookupNoName : kLookupMissing;
    return &kZeroVector;
}

const Matrix4x4f* GetMatrixValue(const PropertySheet*, const GlobalShaderState&, int32_t id, int32_t* status)
{
    static const Matrix4x4f identity = Matrix4x4f::identity;
    *status = id == -1 ? kLookupNoName : kLookupMissing;
    return &identity;
}

const TexEnv* GetTexEnvValue(const PropertySheet*, const GlobalShaderState&, int32_t, int32_t wantedDimension,
                             int32_t* status)
{
    *status = kLookupMissing;
    return &GetDefaultTexEnv(wantedDimension);
}

int32_t GetTextureDimension(const PropertySheet*, const GlobalShaderState&, int32_t) { return -1; }

const uint32_t* GetBufferValue(const PropertySheet*, const GlobalShaderState&, int32_t id, int32_t* status)
{
    *status = id == -1 ? kLookupNoName : kLookupMissing;
    return &kNoBuffer;
}

float ResolveFloatVal(const FloatVal& value, const PropertySheet*, const GlobalShaderState&) { return value.val; }

Vector4f ResolveVectorVal(const VectorVal& value, const PropertySheet*, const GlobalShaderState&)
{
    return Vector4f(value.val[0].val, value.val[1].val, value.val[2].val, value.val[3].val);
}

const TexEnv* GetDefaultTexEnvs()
{
    if (!s_DefaultTexEnvs)
    {
        s_DefaultTexEnvs = new TexEnv[kTexEnvDimCount];
        for (int i = 0; i < kTexEnvDimCount; ++i)
            s_DefaultTexEnvs[i].m_Dimension = s_DefaultTexEnvs[i].m_PropertyDimension = i;
    }
    return s_DefaultTexEnvs;
}

const TexEnv& GetDefaultTexEnv(int dimension)
{
    if (dimension < 0 || dimension >= kTexEnvDimCount)
        dimension = kTexEnvDimNone;
    return GetDefaultTexEnvs()[dimension];
}

void CleanupDefaultTexEnvs()
{
    delete[] s_DefaultTexEnvs;
    s_DefaultTexEnvs = nullptr;
}

void GetTextureID(TexEnv& env, TexEnvBindingData* out)
{
    out->textureID = env.m_TextureID;
    out->mipBias = env.m_MipBias;
    out->dimension = uint8_t((out->dimension & 0xF0) | (env.m_Dimension & 0x0F));
}

void InstallShaderDeviceHooks() {}
} // namespace ShaderLab

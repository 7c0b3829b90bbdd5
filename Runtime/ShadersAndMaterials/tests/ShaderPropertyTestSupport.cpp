/*
 * Swaps process-wide state in and out for the shader-property tests: the active graphics device,
 * the registered classes and the log callback. A device installs itself when built and reinstates
 * its predecessor when destroyed, so nested devices must end in reverse order of creation.
 * Textures come from the object factory, which needs their class registered beforehand. Logged
 * errors go into one static list that outlives the recorder and is emptied when the next one
 * starts.
 */
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(SheetTestTexture)

ShaderPropertyTestDevice::ShaderPropertyTestDevice() : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
{
    SetGfxDevice(this);
}

ShaderPropertyTestDevice::~ShaderPropertyTestDevice()
{
    SetGfxDevice(m_Previous);
}

void SheetTestTexture::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
    // Kept in step with the size, so 4 by 8 gives 0.25 and 0.125; both dimensions must be above
    // zero.
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
}

void SheetTestTexture::SetUVScaleAndNotify(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    NotifyTexEnvsOfUVScale();
}

void SheetTestTexture::SetUsageAndColorSpace(int usage, int colorSpace)
{
    m_UsageMode = usage;
    m_ColorSpace = colorSpace;
}

SheetTestTexture* NewSheetTestTexture(int width, int height, int dimension)
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(Texture::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    // Checked apart from the base class, which has to be registered first because this class
    // derives from it.
    if (ClassInfoById(SheetTestTexture::kClassID) == nullptr)
    {
        SheetTestTexture::RegisterClass();
        RegisterAllClasses();
    }
    auto* texture =
        static_cast<SheetTestTexture*>(ProduceObject(SheetTestTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->SetSize(width, height);
    texture->m_Dimension = dimension;
    return texture;
}

namespace
{
void RecordShaderLogError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        ShaderLogRecorder::Errors().push_back(message);
}
} // namespace

ShaderLogRecorder::ShaderLogRecorder()
{
    Errors().clear();
    SetLogCallback(&RecordShaderLogError, false);
}

ShaderLogRecorder::~ShaderLogRecorder()
{
    SetLogCallback(nullptr, false);
}

std::vector<std::string>& ShaderLogRecorder::Errors()
{
    static std::vector<std::string> errors;
    return errors;
}

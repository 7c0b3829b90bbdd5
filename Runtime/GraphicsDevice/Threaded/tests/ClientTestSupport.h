#pragma once
// The client's tests: a client made through CreateGfxDevice over the device tests' recording
// device (its call log on), fake property sheets and value references behind the engine hooks,
// and the call log with object addresses numbered by first appearance, so the logs of a direct
// device and of the client over it compare equal when the real objects arrive.

#include "Runtime/GraphicsDevice/GenericDynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

#include <array>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

// The recording device with a dynamic VBO of its own, as the back ends have one.
class ClientTestRealDevice : public RecordingGfxDevice
{
public:
    ~ClientTestRealDevice() override
    {
        DeleteDynamicVBO();
        s_Current = nullptr;
    }
    DynamicVBO* CreateDynamicVBO() override { return new GenericDynamicVBO(*this, 1, 0, 0); }
    // Full copies of what uploads carried (the log keeps only a digest).
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                         int32_t usage) override
    {
        m_LastUpload.assign(data, data + (data ? dataSize : 0));
        m_LastUploadAddress = data;
        RecordingGfxDevice::UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount,
                                            uploadFlags, colorSpace, usage);
    }

    std::vector<uint8_t> m_LastUpload;
    const void* m_LastUploadAddress = nullptr;

    static GfxDevice* Create(int)
    {
        if (s_FailNext)
        {
            s_FailNext = false;
            return nullptr;
        }
        s_Current = new ClientTestRealDevice;
        s_Current->StartCallLog();
        return s_Current;
    }
    static inline ClientTestRealDevice* s_Current = nullptr;
    static inline bool s_FailNext = false;
};

// Property sheets and per-draw blocks of the tests: vectors by name ID.
struct FakeProperties
{
    std::map<int32_t, std::array<float, 4>> vectors;
};

inline const float* FakeLookup(PropertyBlockPtr block, PropertySheetPtr sheet, int32_t nameID, int32_t* source)
{
    static const float kZero[4] = {0, 0, 0, 0};
    if (block)
    {
        auto* b = reinterpret_cast<const FakeProperties*>(block);
        auto it = b->vectors.find(nameID);
        if (it != b->vectors.end())
        {
            *source = kPropertySourceBlock;
            return it->second.data();
        }
    }
    if (sheet)
    {
        auto* s = reinterpret_cast<const FakeProperties*>(sheet);
        auto it = s->vectors.find(nameID);
        if (it != s->vectors.end())
        {
            *source = kPropertySourceSheet;
            return it->second.data();
        }
    }
    *source = kPropertySourceDefault;
    return kZero;
}

inline void InstallFakeEngineHooks()
{
    GfxDeviceEngineHooks hooks;
    hooks.GetFloatValueProp = &FakeLookup;
    hooks.GetVectorValueProp = &FakeLookup;
    SetGfxDeviceEngineHooks(&hooks);
}

inline const ShaderLab::PropertySheet* AsSheet(const FakeProperties& p)
{
    return reinterpret_cast<const ShaderLab::PropertySheet*>(&p);
}
inline const MaterialPropertyBlock* AsBlock(const FakeProperties& p)
{
    return reinterpret_cast<const MaterialPropertyBlock*>(&p);
}

// Object addresses become P1, P2, ... by first appearance.
inline std::vector<std::string> NormalizedLog(const std::vector<std::string>& log)
{
    static const std::regex kPointer("0x[0-9a-fA-F]+");
    std::map<std::string, std::string> names;
    std::vector<std::string> out;
    for (const std::string& line : log)
    {
        std::string result;
        auto begin = std::sregex_iterator(line.begin(), line.end(), kPointer);
        size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it)
        {
            result += line.substr(last, size_t(it->position()) - last);
            auto found = names.find(it->str());
            if (found == names.end())
                found = names.emplace(it->str(), "P" + std::to_string(names.size() + 1)).first;
            result += found->second;
            last = size_t(it->position() + it->length());
        }
        result += line.substr(last);
        out.push_back(result);
    }
    return out;
}

// Makes clients through CreateGfxDevice and cleans the globals up after each test.
class ClientFixtureBase
{
public:
    ClientFixtureBase()
    {
        ResetGfxDeviceGlobals();
        RegisterGfxDeviceFactory(kGfxRendererGLES20, &ClientTestRealDevice::Create);
        RegisterGfxDeviceClient();
        InstallFakeEngineHooks();
    }
    ~ClientFixtureBase()
    {
        Destroy();
        SetGfxDeviceEngineHooks(nullptr);
        RegisterGfxDeviceClientFactory(nullptr);
        ResetGfxDeviceGlobals();
    }

    // Flags as CreateGfxDevice takes them: bit 0 threaded, bit 3 record-only.
    GfxDeviceClient* Make(uint32_t flags)
    {
        m_Client = static_cast<GfxDeviceClient*>(CreateGfxDevice(kGfxRendererGLES20, flags));
        if (m_Client && ClientTestRealDevice::s_Current)
            ClientTestRealDevice::s_Current->ClearCallLog();
        return m_Client;
    }
    void Destroy()
    {
        delete m_Client;
        m_Client = nullptr;
    }
    ClientTestRealDevice& Real() { return *ClientTestRealDevice::s_Current; }
    // The real device's log once everything written so far has run.
    std::vector<std::string> SyncedLog()
    {
        m_Client->FinishRendering();
        std::vector<std::string> log = Real().GetCallLog();
        if (!log.empty() && log.back() == "FinishRendering()")
            log.pop_back();
        return log;
    }

    // Forgets the log once everything written so far has run.
    void ClearLogSynced()
    {
        m_Client->FinishRendering();
        Real().ClearCallLog();
    }

    GfxDeviceClient* m_Client = nullptr;
};

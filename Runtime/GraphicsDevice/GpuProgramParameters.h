#pragma once
// A program variant's parameter list: its uniform values, textures, buffers and constant buffers,
// where it wants the per-object matrices, and the gathering of the current values from property
// sheets into one values buffer. Back ends fill it while they compile a program; the shader layer
// gathers with PrepareValues and hands the buffer to SetShadersThreadable.
//
// Values buffer layout: the top-level values in list order, then each constant buffer's values,
// then 12 bytes per texture (the prepared binding), then one pointer-sized handle per buffer. A
// float or vector takes 16 bytes; a matrix (or array) takes 68: the word 16 and 16 floats.

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>
#include <vector>

enum ShaderParamType : int32_t
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
};

enum : uint16_t
{
    kGpuProgramTopLevel = 0xFFFF,
};

// Bytes one parameter takes in the values buffer.
enum : int32_t
{
    kGpuProgramVectorValueSize = 16,
    kGpuProgramMatrixValueSize = 68,
    kGpuProgramTextureValueSize = 12,
    kGpuProgramBufferValueSize = int32_t(sizeof(intptr_t)),
};

struct GpuProgramValueParam
{
    int32_t nameID = -1;
    int32_t index = -1; // the back end's location, or the byte offset inside a constant buffer
    int32_t arraySize = 1;
    int32_t type = kShaderParamFloat;
    uint8_t rows = 1;
    uint8_t columns = 4;
    uint8_t isMatrix = 0;
};

struct GpuProgramNameIndexEntry
{
    int32_t nameID;
    uint16_t constantBuffer; // kGpuProgramTopLevel for the top-level list
    uint16_t position;
};

struct GpuProgramTextureParam
{
    int32_t nameID = -1;
    int32_t index = -1; // texture unit
    int32_t samplerIndex = -1;
    int32_t dimension = 0;
};

struct GpuProgramBufferParam
{
    int32_t nameID = -1;
    int32_t index = -1;
};

struct GpuProgramConstantBuffer
{
    int32_t nameID = -1;
    std::vector<GpuProgramValueParam> params;
    int32_t size = 0;
    int32_t bindIndex = -1; // the uniform binding point; -1 none
};

// The ordinary property names a shader's programs read, with the bytes their values take.
struct GpuProgramUsedProperties
{
    std::vector<int32_t> names; // sorted
    int32_t valueBytes = 0;
    // True when the name was new.
    bool Insert(int32_t nameID);
};

// Where a recorded values buffer came from a property sheet or the built-in block, so a display
// list can fetch those values again when it is played back.
struct PatchEntry
{
    int32_t nameID = -1;          // texture bindings: the texture environment's property
    const void* source = nullptr; // null when the value was missing; texture bindings: the environment
    int32_t dimension = 0;        // texture bindings
    uint32_t offset = 0;          // into the recorded bytes
};

struct PatchTable
{
    std::vector<PatchEntry> floats;
    std::vector<PatchEntry> vectors;
    std::vector<PatchEntry> matrices;
    std::vector<PatchEntry> buffers;
    std::vector<PatchEntry> texEnvs;
    void Clear();
};

void RecordFloatValue(PatchTable& table, int32_t nameID, int32_t source, const float* value, uint32_t offset);
// One vector entry when the vector came from one property; componentIDs (four names, or null)
// records the four components as float entries at consecutive offsets instead.
void RecordVectorValue(PatchTable& table, int32_t nameID, int32_t source, const float* value, uint32_t offset,
                       const int32_t* componentIDs = nullptr, const int32_t* componentSources = nullptr);
// Prepares the environment's binding (and, when scaleOffset is given, its scale-and-offset
// vector); false when the texture is missing. Sheet and built-in environments get an entry.
bool RecordTextureBinding(PatchTable* table, const ShaderLab::TexEnv* env, int32_t nameID, int32_t source,
                          int32_t dimension, TexEnvBindingData& binding, float* scaleOffset, uint32_t offset);

class GpuProgramParameters
{
public:
    enum State : int32_t
    {
        kEmpty = 0,
        kChanged = 1,
        kFinalized = 2,
    };
    using ValueParams = std::vector<GpuProgramValueParam>;
    using ConstantBuffers = std::vector<GpuProgramConstantBuffer>;

    GpuProgramParameters();

    // constantBuffer: the index in the constant-buffer list, or -1 for the top level.
    void AddVectorParam(int32_t index, int32_t type, int32_t columns, const char* name, int32_t constantBuffer,
                        GpuProgramUsedProperties* used);
    void AddMatrixParam(int32_t index, int32_t type, const char* name, int32_t rows, int32_t columns,
                        int32_t constantBuffer, GpuProgramUsedProperties* used);
    void AddTextureParam(int32_t index, int32_t samplerIndex, const char* name, int32_t dimension,
                         GpuProgramUsedProperties* used);
    void AddBufferParam(int32_t index, const char* name, GpuProgramUsedProperties* used);
    // Appends a constant buffer without parameters; its index is the list's size before.
    void AddConstantBuffer(int32_t nameID, int32_t size, int32_t bindIndex);
    void ClearConstantBuffers() { m_ConstantBuffers.clear(); }

    // Finalizes when something changed since the last time.
    void MakeReady();
    // Sorts the value lists by name ID and rebuilds the name index.
    void Finalize();

    // Null when the ID is not a value parameter; constantBuffer receives its list.
    const GpuProgramValueParam* FindParam(int32_t nameID, int32_t* constantBuffer) const;
    const GpuProgramTextureParam* FindTextureParam(int32_t nameID, int32_t dimension) const;

    // Gathers the current values into out (GetValuesSize() bytes) and answers the end of what it
    // wrote. With a patch table, values from sheets and built-ins are recorded at their offsets
    // from bufferStart; missing is set when a texture has no value.
    uint8_t* PrepareValues(PropertyBlockPtr block, PropertySheetPtr sheet, uint8_t* out, const uint8_t* bufferStart,
                           PatchTable* patches, bool* missing);

    const ValueParams& GetValueParams() const { return m_ValueParams; }
    const std::vector<GpuProgramNameIndexEntry>& GetNameIndex() const { return m_NameIndex; }
    const std::vector<GpuProgramTextureParam>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<GpuProgramBufferParam>& GetBufferParams() const { return m_BufferParams; }
    const ConstantBuffers& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinObjectMatrixSlot* GetObjectMatrixBindings() const { return m_ObjectMatrixBindings; }
    int32_t GetValuesSize() const { return m_ValuesSize; }
    int32_t GetState() const { return m_State; }

    // The rest of the sub-program's holder: the program's vertex channel assignment, the shader's
    // name for messages (empty: none) and the shader's set of used property names (may be null).
    VertexChannelBindings& GetChannelBindings() { return m_ChannelBindings; }
    const VertexChannelBindings& GetChannelBindings() const { return m_ChannelBindings; }
    void SetShaderName(const std::string& name) { m_ShaderName = name; }
    const std::string& GetShaderName() const { return m_ShaderName; }
    void SetUsedProperties(GpuProgramUsedProperties* used) { m_UsedProperties = used; }
    GpuProgramUsedProperties* GetUsedProperties() const { return m_UsedProperties; }

private:
    ValueParams& ListFor(int32_t constantBuffer);
    void Grow(int32_t bytes, int32_t nameID, GpuProgramUsedProperties* used);

    ValueParams m_ValueParams;
    std::vector<GpuProgramNameIndexEntry> m_NameIndex;
    std::vector<GpuProgramTextureParam> m_TextureParams;
    std::vector<GpuProgramBufferParam> m_BufferParams;
    ConstantBuffers m_ConstantBuffers;
    BuiltinObjectMatrixSlot m_ObjectMatrixBindings[kShaderInstanceMatCount];
    int32_t m_ValuesSize = 0;
    int32_t m_State = kEmpty;

    VertexChannelBindings m_ChannelBindings;
    std::string m_ShaderName;
    GpuProgramUsedProperties* m_UsedProperties = nullptr;
};

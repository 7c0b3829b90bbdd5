#pragma once
// ProceduralMaterial (class ID 185): a material whose textures the procedural kit generates from a
// package graph. Loading queues its link and generation with the procedural-material system;
// input changes are applied under the procedural input mutex; the $time input can animate.
// Main thread, except the input, computation and disk-cache steps that the system's thread runs.

#include "Runtime/GraphicsResources/Procedural/SubstanceInput.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Image;
class ProceduralTexture;
class SubstanceArchive;
class Mutex;
namespace SubstanceKit
{
struct Handle;
struct Texture;
struct TextureInputDesc;
} // namespace SubstanceKit

// Material flag bits.
enum ProceduralMaterialFlags : uint32_t
{
    kProceduralOldLoadingBehavior = 0x1,
    kProceduralAnimated = 0x4,
    kProceduralCloneTextures = 0x8,
    kProceduralConstSizeAndSeed = 0x20,
    kProceduralGenerateOnLink = 0x40,
    kProceduralRuntimeCopy = 0x80,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralLastOfBatch = 0x2000,
    kProceduralRemoved = 0x4000,
    kProceduralCacheWritten = 0x8000,
    kProceduralInputsChanged = 0x10000,
};

// The linked binary a batch of materials shares: its bytes, the kit handle, its users.
struct SubstanceData
{
    uint8_t* binary = nullptr;
    size_t size = 0;
    SubstanceKit::Handle* handle = nullptr;
    int users = 0;
    // False when the bytes belong to the package's linked-data store.
    bool ownsBinary = false;
};

// The kit's view of one image input: the image record the kit reads and the description it asked.
struct SubstanceTextureInput
{
    int32_t sourceTextureID = 0; // instance ID of the source Texture2D
    Image* image = nullptr;      // the converted image (owned)
    SubstanceKit::Texture* kitTexture = nullptr; // owned; pointer-sized slots (64-bit)
    SubstanceKit::TextureInputDesc* desc = nullptr; // owned
    uint16_t* buffer16 = nullptr; // 16-bit pixels, procedural-material label
};

using SubstanceOutputs = std::map<ProceduralTexture*, SubstanceKit::Texture>;

// The module's procedural input mutex (created at start-up before any material).
Mutex& GetProceduralInputMutex();

class ProceduralMaterial : public Material
{
    ORVEX_OBJECT_CLASS(ProceduralMaterial, Material, 185, false)
    ORVEX_DECLARE_TRANSFER
public:
    ProceduralMaterial(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void AfterLoadOnLoadingThread() override {}

    // Run-time copy (Material::InstantiateForRenderer names it and copies the material part).
    ProceduralMaterial* Clone();
    SubstanceKit::Handle* GetSubstanceHandle() const { return substanceData != nullptr ? substanceData->handle : nullptr; }
    void ReleaseSubstanceData();

    // Loading, inputs, animation.
    void ResolveReferences();
    void LinkAlphaSources();
    void RebuildTextures();
    void CloneTextures();
    void ApplyInputValue(const std::string& inputName, const SubstanceValue& value);
    void QueueInputValue(const std::string& inputName, const SubstanceValue& value);
    void UpdateAnimation(float time);
    static void ReloadAll(bool unload, bool load);
    static void ReloadAllWithMode(int mode, bool force);
    // True once the system holds no work of this material (tests, the script side).
    bool IsProcessing() const;

    // Generation (substance thread).
    bool StartComputation(SubstanceOutputs& outputs);
    void ApplyInputs(bool& changed, int pass, std::set<uint32_t>& altered);
    void ApplyOutputs(bool& changed, int pass, std::set<uint32_t>& altered, const std::set<uint32_t>& cached);
    void ApplyTextureInput(unsigned kitInputIndex, const SubstanceKit::TextureInputDesc& desc,
                           SubstanceKit::Texture** slot);
    void ReleaseInputImages();

    // Disk cache (behaviours 4 and 5).
    std::string GetCacheFolder() const;
    bool ReadDiskCache(std::set<uint32_t>& cached);
    void WriteDiskCache(const SubstanceOutputs& outputs, const std::set<uint32_t>& cached);
    bool ReadCacheFile(ProceduralTexture* texture, SubstanceOutputs& outputs, std::string& path);
    bool WriteCacheFile(ProceduralTexture* texture, const SubstanceKit::Texture& record, std::string& path);

    // A texture being destroyed leaves the material's list.
    void ForgetTexture(ProceduralTexture* texture);

    // Accessors.
    SubstanceInput* FindInput(const std::string& name);
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return textures; }
    SubstanceArchive* GetPackage() const { return package; }
    uint32_t GetFlags() const { return m_Flags.load(std::memory_order_relaxed); }
    void SetFlag(uint32_t flag) { m_Flags.fetch_or(flag, std::memory_order_relaxed); }
    void ClearFlag(uint32_t flag) { m_Flags.fetch_and(~flag, std::memory_order_relaxed); }
    bool HasFlag(uint32_t flag) const { return (GetFlags() & flag) != 0; }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    int GetGeneration() const { return generation; }
    int GetComputeBudgetLevel() const { return computeBudgetLevel; }
    void SetComputeBudgetLevel(int level) { computeBudgetLevel = level; }
    int GetCacheSize() const { return cacheSize; }
    void SetCacheSize(int size) { cacheSize = size; }

    // Stored fields, public for the builder's writer and tests.
    PPtr<SubstanceArchive> m_SubstancePackage;
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    int32_t m_AnimationUpdateRate = 42;
    int32_t m_LoadingBehavior = 1;
    float lastAnimationTime = 0.0f;
    SubstanceData* substanceData = nullptr;
    std::vector<SubstanceTextureInput> inputImages;

    void SetStoredFlags(uint32_t flags) { m_Flags.store(flags, std::memory_order_relaxed); }

private:
    void FreeTextureInputs();

    int computeBudgetLevel = 0;
    int cacheSize = 4;
    SubstanceArchive* package = nullptr;
    std::vector<ProceduralTexture*> textures;
    // Read by the system's thread while the main thread may set other bits.
    std::atomic<uint32_t> m_Flags{0};
    int generation = 0;
};

// The budget-table value: 0 -> 64 MiB, 1 -> 128 MiB, 2 -> 256 MiB, 3 -> 0 (no limit), else 1.
uint32_t GetSubstanceMemoryBudget(int index);

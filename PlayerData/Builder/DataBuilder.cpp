#include "PlayerData/Builder/DataBuilder.h"

#include "Game/GameClasses.h"
#include "PlayerData/Builder/Internal/ClipMaking.h"
#include "PlayerData/Builder/Internal/ControllerMaking.h"
#include "PlayerData/Builder/Internal/FontFiles.h"
#include "PlayerData/Builder/Internal/GIDataMaking.h"
#include "PlayerData/Builder/Internal/RemoteDataMaking.h"
#include "PlayerData/Builder/Internal/SetListMaking.h"
#include "PlayerData/Builder/Internal/HumanoidMaking.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "PlayerData/Builder/Internal/MeshShapes.h"
#include "PlayerData/Builder/Internal/MixerMaking.h"
#include "PlayerData/Builder/Internal/OcclusionMaking.h"
#include "PlayerData/Builder/Internal/ProbeMaking.h"
#include "PlayerData/Builder/Internal/TerrainMaking.h"
#include "PlayerData/Builder/Internal/NavMeshMaking.h"
#include "PlayerData/Builder/Internal/TextureMaking.h"
#include "PlayerData/Builder/Internal/ToneMaking.h"
#include "PlayerData/Builder/Internal/TreeJsonEncoder.h"
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerBuilding.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/FontRasterizer.h"
#include "Runtime/TextAndCanvas/GUIText.h"
#include "Runtime/TextAndCanvas/TextMesh.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/UmbraModule.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/LegacyNetworking/MasterServerInterface.h"
#include "Runtime/ParticleSystems/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticleSystems/Legacy/MeshParticleEmitter.h"
#include "Runtime/ParticleSystems/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystems/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystems/Legacy/WorldParticleCollider.h"
#include "Runtime/LegacyNetworking/NetworkManager.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/TerrainSystem/Terrain.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/NavigationMesh/NavMeshAreas.h"
#include "Runtime/NavigationMesh/NavigationModule.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/Player/PreloadData.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics2DGlue/AnchoredJoints2D.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/PhysicsMaterial2D.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

namespace
{
using Bytes = std::vector<UInt8>;
constexpr UInt32 kFileFlags = kReadWriteFromSerializedFile;
// The level manager whose "make" gives its occlusion data (a class of the scene-lighting layer).
constexpr int kSceneSettingsClassID = 29;
constexpr SInt32 kBuildTargetPlatform = 9;

// References between the objects of one file by path ID; external ones by {fileID, pathID}. Odd
// positive instance IDs stand for external objects: the registry never hands those out, so they
// are never dereferenced to a live object.
class BuildRemapHook : public InstanceIDRemapHook
{
public:
    void AddLocal(SInt32 instanceID, SInt64 pathID) { Add(instanceID, SerializedIdentifier{0, pathID}); }
    // An object of this build standing for one of another file.
    void Add(SInt32 instanceID, const SerializedIdentifier& identifier)
    {
        m_ToIdentifier[instanceID] = identifier;
        m_ToInstance[{identifier.fileID, identifier.pathID}] = instanceID;
    }

    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier) override
    {
        if (identifier.fileID == 0 && identifier.pathID == 0)
            return 0;
        auto found = m_ToInstance.find({identifier.fileID, identifier.pathID});
        if (found != m_ToInstance.end())
            return found->second;
        const SInt32 id = m_NextExternal;
        m_NextExternal += 2;
        m_ToIdentifier[id] = identifier;
        m_ToInstance[{identifier.fileID, identifier.pathID}] = id;
        return id;
    }

    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        auto found = m_ToIdentifier.find(instanceID);
        return found != m_ToIdentifier.end() ? found->second : SerializedIdentifier{};
    }

private:
    std::map<SInt32, SerializedIdentifier> m_ToIdentifier;
    std::map<std::pair<SInt32, SInt64>, SInt32> m_ToInstance;
    SInt32 m_NextExternal = 1;
};

// Errors logged while the build runs (a cache reader's range report, a class's own complaint)
// fail the build.
std::vector<std::string>& LoggedErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordLog(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError || logType == kLogTypeAssert || logType == kLogTypeException)
        LoggedErrors().push_back(message);
}

// Installs the hook and the log capture for one build; the previous hook comes back after.
class BuildScope
{
public:
    BuildScope() : m_PreviousHook(GetInstanceIDRemapHook())
    {
        SetInstanceIDRemapHook(&m_Hook);
        LoggedErrors().clear();
        SetLogCallback(&RecordLog, true);
        // Scene settings keep their occlusion data only through the occlusion module; the build
        // program starts no modules, and without one the data would be dropped on reading.
        if (GetUmbraModule() == nullptr)
        {
            static UmbraModule buildOcclusionModule;
            SetUmbraModule(&buildOcclusionModule);
            m_InstalledOcclusionModule = true;
        }
    }
    ~BuildScope()
    {
        SetLogCallback(nullptr, true);
        SetInstanceIDRemapHook(m_PreviousHook);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        if (m_InstalledOcclusionModule)
            SetUmbraModule(nullptr);
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

    BuildRemapHook& Hook() { return m_Hook; }
    void Own(Object* object) { m_Objects.push_back(object); }

private:
    BuildRemapHook m_Hook;
    InstanceIDRemapHook* m_PreviousHook;
    std::vector<Object*> m_Objects;
    bool m_InstalledOcclusionModule = false;
};

struct SourceObject
{
    std::string name;
    int classID = -1;
    SInt64 pathID = 0;
    // Not 0: a stand-in for the object {fileID, pathID} of another file, made so that references
    // to it resolve as a load resolves them (a script component finds its script's fields); it is
    // not written.
    SInt32 fileID = 0;
    const JsonValue* fields = nullptr;
    // A mesh the builder makes: {"shape": ..., "size": [x, y, z]}.
    const JsonValue* make = nullptr;
    // The fields with what "make" adds to them (a SceneSettings' occlusion blob); `fields` then
    // points here.
    JsonValue madeFields;
    Object* object = nullptr;
    Bytes bytes;
    // A shader made from a source file: its text, its declared name and the names it refers to.
    std::string shaderText;
    std::string shaderName;
    std::vector<std::string> shaderReferences;
};

// A Font's "make": {"ttf": name}, a file of the installed fonts-dejavu-core package by its plain
// file name (no folders), read whole.
bool LoadFontFile(const JsonValue& make, dynamic_array<char>& out, std::string& why)
{
    const JsonValue* name = make.Find("ttf");
    if (name == nullptr || !name->IsString() || make.Size() != 1)
    {
        why = "a Font's \"make\" is {\"ttf\": file name}";
        return false;
    }
    std::string data;
    if (!ReadFontFile(name->AsString(), data, why))
        return false;
    out.assign(data.data(), data.data() + data.size());
    return true;
}

// Reads and parses a shader source named by a "make" of {"source": path}; the path stays inside
// the sources' folder. A parse failure gives the parser's messages, one per line with its line.
bool LoadShaderSource(const JsonValue& make, const std::string& sourceFolder, SourceObject& source, std::string& why)
{
    namespace fs = std::filesystem;
    const JsonValue* path = make.Find("source");
    if (path == nullptr || !path->IsString() || make.Size() != 1)
    {
        why = "a Shader's \"make\" is {\"source\": path}";
        return false;
    }
    const fs::path relative(path->AsString());
    bool inside = !relative.empty() && relative.is_relative();
    for (const fs::path& part : relative)
        inside = inside && part != "..";
    if (!inside)
    {
        why = "the shader source \"" + path->AsString() + "\" is not a path inside the sources' folder";
        return false;
    }
    std::ifstream in(fs::path(sourceFolder) / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in.is_open() || (!in.good() && !in.eof()))
    {
        why = "cannot read the shader source \"" + path->AsString() + "\"";
        return false;
    }
    source.shaderText = text.str();
    ShaderErrors errors;
    std::unique_ptr<ShaderLab::ParserShader> parsed =
        ParseShader(source.shaderText.data(), source.shaderText.size(), kGfxRendererGLES30, errors);
    if (parsed == nullptr || errors.HasErrors())
    {
        why = "the shader source \"" + path->AsString() + "\" does not parse:";
        for (const ShaderError& message : errors.GetErrors())
            if (!message.warning)
                why += "\n  " + path->AsString() + "(" + std::to_string(message.line) + "): " + message.message;
        if (errors.GetErrors().empty())
            why += "\n  " + path->AsString() + ": no shader";
        return false;
    }
    source.shaderName = parsed->name;
    source.shaderReferences.clear();
    if (!parsed->fallback.empty())
        source.shaderReferences.push_back(parsed->fallback);
    for (const auto& dependency : parsed->dependencies)
        if (!dependency.second.empty())
            source.shaderReferences.push_back(dependency.second);
    for (const auto& subShader : parsed->subShaders)
        for (const auto& pass : subShader->passes)
            if (pass->kind == ShaderLab::kParserPassUse)
            {
                const std::string& reference = static_cast<const ShaderLab::ParserUsePass&>(*pass).name;
                const size_t slash = reference.rfind('/');
                if (slash != std::string::npos && slash > 0)
                    source.shaderReferences.push_back(reference.substr(0, slash));
            }
    return true;
}

Bytes WriteObject(Object& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    StreamWriteTransfer writer(kFileFlags, kBuildTargetPlatform);
    writer.SetupWrite(blocks);
    object.TransferStreamWrite(writer);
    writer.CompleteWriting();
    Bytes bytes(blocks.FileLength());
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        const size_t n = std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at);
        const uint8_t* block = blocks.GetBlocks()[at / BlockMemoryCacheWriter::kBlockSize];
        std::copy(block, block + n, bytes.begin() + long(at));
    }
    return bytes;
}

// The streamed read of `bytes` into `object`; the bytes it consumed.
size_t ReadObjectBytes(Object& object, const Bytes& bytes, bool swapped)
{
    Bytes block(bytes);
    block.resize(std::max<size_t>(bytes.size(), 1));
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
    if (swapped)
    {
        StreamReadSwappedTransfer reader(kFileFlags | kSwapEndianess, object.GetMemoryLabel());
        reader.SetupRead(cacher, 0, bytes.size());
        object.TransferStreamReadSwapped(reader);
        return reader.EndRead();
    }
    StreamReadTransfer reader(kFileFlags, object.GetMemoryLabel());
    reader.SetupRead(cacher, 0, bytes.size());
    object.TransferStreamRead(reader);
    return reader.EndRead();
}

std::string MismatchText(int classID, size_t read, size_t expected)
{
    char text[512];
    std::snprintf(text, sizeof(text), "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                  ClassNameOfID(classID).c_str(), int(read), int(expected));
    return text;
}

bool Fail(std::string& error, const std::string& source, const std::string& what)
{
    error = source + ": " + what;
    return false;
}

bool ClassOf(const JsonValue& value, int& classID, std::string& why)
{
    if (value.IsString())
        classID = ClassIDFromName(value.AsString().c_str());
    else if (value.IsInteger() && value.AsInt64() >= 0 && value.AsInt64() < kClassIDCount)
        classID = int(value.AsInt64());
    else
    {
        why = "\"class\" must be a class name or ID";
        return false;
    }
    const ClassInfo* info = classID >= 0 ? ClassInfoById(classID) : nullptr;
    if (info == nullptr || info->factory == nullptr || info->isAbstract)
    {
        why = "no class that can be made for " + (value.IsString() ? "\"" + value.AsString() + "\"" : std::to_string(value.AsInt64()));
        return false;
    }
    return true;
}

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

struct ScriptClassName
{
    std::string assembly;
    std::string nameSpace;
    std::string name;
    bool operator<(const ScriptClassName& o) const
    {
        return std::tie(assembly, nameSpace, name) < std::tie(o.assembly, o.nameSpace, o.name);
    }
};

struct ScriptClassScan
{
    Managed::ClassRecord* monoBehaviour = nullptr;
    Managed::ClassRecord* scriptableObject = nullptr;
    std::vector<ScriptClassName> scripts;
    std::vector<std::string> assemblies;
};

// The script classes of the registration table: every class below MonoBehaviour or
// ScriptableObject outside the engine assembly (whose own classes are the scripts' bases, not
// scripts), and every assembly besides the class library and the engine's that holds classes.
void ScanImage(Managed::ImageRecord* image, void* user)
{
    auto& scan = *static_cast<ScriptClassScan*>(user);
    const std::string imageName = image->m_Name != nullptr ? image->m_Name : "";
    if (image == Managed::GetCorlib() || imageName == kEngineAssemblyFileName || image->m_Classes.empty())
        return;
    scan.assemblies.push_back(imageName);
    for (Managed::ClassRecord* klass : image->m_Classes)
    {
        if (klass->m_IsGenericDefinition || klass->m_Kind != Managed::ClassKind::Class)
            continue;
        const bool isBehaviour = scan.monoBehaviour != nullptr && klass != scan.monoBehaviour &&
                                 Managed::ClassIsSubclassOf(klass, scan.monoBehaviour);
        const bool isAsset = scan.scriptableObject != nullptr && klass != scan.scriptableObject &&
                             Managed::ClassIsSubclassOf(klass, scan.scriptableObject);
        if (isBehaviour || isAsset)
            scan.scripts.push_back({imageName, klass->m_Namespace != nullptr ? klass->m_Namespace : "",
                                    klass->m_Name != nullptr ? klass->m_Name : ""});
    }
}

ScriptClassScan ScanScriptClasses()
{
    ScriptClassScan scan;
    if (Managed::ImageRecord* engine = Managed::ImageFind(kEngineAssemblyFileName))
    {
        scan.monoBehaviour = Managed::ClassFromName(engine, "OrvexEngine", "MonoBehaviour");
        scan.scriptableObject = Managed::ClassFromName(engine, "OrvexEngine", "ScriptableObject");
    }
    Managed::ForEachImage(&ScanImage, &scan);
    std::sort(scan.scripts.begin(), scan.scripts.end());
    std::sort(scan.assemblies.begin(), scan.assemblies.end());
    return scan;
}

// One script asset per script class, path IDs from `firstPathID`, each named "script:" and its
// class's full name, so that a component's "m_Script" can name it whatever path IDs the registered
// classes give the generated objects. `standInFile` not 0: stand-ins for the assets of that file.
std::string ScriptAssetsJson(const ScriptClassScan& scan, SInt64 firstPathID, SInt32 standInFile)
{
    std::string json;
    SInt64 path = firstPathID;
    for (const ScriptClassName& script : scan.scripts)
    {
        const std::string fullName = script.nameSpace.empty() ? script.name : script.nameSpace + "." + script.name;
        json += "{\"name\":" + JsonText(std::string(kScriptAssetNamePrefix) + fullName) +
                ",\"class\":\"MonoScript\",\"pathID\":" + std::to_string(path++) +
                (standInFile != 0 ? ",\"standInFile\":" + std::to_string(standInFile) : std::string()) +
                ",\"fields\":{\"m_Name\":" + JsonText(script.name) + ",\"m_ClassName\":" + JsonText(script.name) +
                ",\"m_Namespace\":" + JsonText(script.nameSpace) + ",\"m_AssemblyName\":" + JsonText(script.assembly) +
                "}},";
    }
    return json;
}

// The script manager (global manager 5) naming the script assets from `firstScriptPath` of file
// `scriptFile` (0: this one) and the assemblies, the engine's first.
std::string ScriptManagerJson(const ScriptClassScan& scan, SInt64 pathID, SInt32 scriptFile, SInt64 firstScriptPath)
{
    // The manager's set orders its scripts by instance ID, and objects made later have lower run-time
    // IDs: listed last-made first, the set keeps the list as given.
    std::string json = "{\"class\":\"MonoManager\",\"pathID\":" + std::to_string(pathID) + ",\"fields\":{\"m_Scripts\":[";
    for (size_t i = scan.scripts.size(); i-- > 0;)
    {
        const std::string path = std::to_string(firstScriptPath + SInt64(i));
        json += scriptFile == 0 ? path : "{\"file\":" + std::to_string(scriptFile) + ",\"pathID\":" + path + "}";
        json += i > 0 ? "," : "";
    }
    json += "],\"m_AssemblyNames\":[" + JsonText(kEngineAssemblyFileName);
    for (const std::string& assembly : scan.assemblies)
    {
        json += ',';
        json += JsonText(assembly);
    }
    json += "]}}";
    return json;
}

// An object made only to read bytes back into. A new script manager installs itself as the
// manager on construction, with an empty table of common classes until it loads, and later script
// fields would be walked against that table: the manager the build set up stays in place.
Object* ProduceReadBackObject(int classID)
{
    Object* manager = ManagerPtrByIndex(kManagerIndexMonoManager);
    Object* fresh = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerPtrByIndex(kManagerIndexMonoManager, manager);
    return fresh;
}
} // namespace

void EnsureDataBuilderClassesRegistered()
{
    static const bool registered = [] {
        // The classes built above the object model provide their registrations from static
        // objects; naming them here links them into every program that builds data.
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(TimeManager));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(TextAsset));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(MonoScript));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(MonoManager));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(BuildSettings));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ResourceManager));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(RuntimeInitializeOnLoadManager));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(PreloadData));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AudioManager));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(NetworkManager));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(MasterServerInterface));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(TerrainData));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(NavMeshAreas));
        RegisterNavigationClasses();
        ProvideEngineClassRegistration(
            ClassRegistration{Terrain::kClassID, &Terrain::RegisterClass, &Terrain::InitializeClass, nullptr, nullptr});
        ProvideEngineClassRegistration(ClassRegistration{NetworkView::kClassID, &NetworkView::RegisterClass,
                                                         &NetworkView::InitializeClass, nullptr,
                                                         &NetworkView::CleanupClass});
        // These two register field renames and class state too: their whole registration.
        ProvideEngineClassRegistration(ClassRegistration{InputManager::kClassID, &InputManager::RegisterClass,
                                                         &InputManager::InitializeClass, nullptr,
                                                         &InputManager::CleanupClass});
        ProvideEngineClassRegistration(ClassRegistration{PlayerSettings::kClassID, &PlayerSettings::RegisterClass,
                                                         &PlayerSettings::InitializeClass,
                                                         &PlayerSettings::PostInitializeClass,
                                                         &PlayerSettings::CleanupClass});
        ProvideEngineClassRegistration(ClassRegistration{PhysicsManager::kClassID, &PhysicsManager::RegisterClass,
                                                         &PhysicsManager::InitializePhysics, nullptr,
                                                         &PhysicsManager::CleanupPhysics});
        ProvideEngineClassRegistration(ClassRegistration{PhysicMaterial::kClassID, &PhysicMaterial::RegisterClass,
                                                         &PhysicMaterial::InitializeClass, nullptr,
                                                         &PhysicMaterial::CleanupClass});
        ProvideEngineClassRegistration(ClassRegistration{Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass,
                                                         &Physics2DSettings::InitializeClass, nullptr,
                                                         &Physics2DSettings::CleanupClass});
        ProvideEngineClassRegistration(ClassRegistration{Rigidbody2D::kClassID, &Rigidbody2D::RegisterClass,
                                                         &Rigidbody2D::InitializeClass, nullptr,
                                                         &Rigidbody2D::CleanupClass});
        RegisterCollider2DClasses();
        RegisterJoint2DClasses();
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(PhysicsMaterial2D));
        ProvideEngineClassRegistration(ClassRegistration{GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass,
                                                         &GraphicsSettings::InitializeClass, nullptr,
                                                         &GraphicsSettings::CleanupClass});
        ProvideEngineClassRegistration(ClassRegistration{RenderSettings::kClassID, &RenderSettings::RegisterClass,
                                                         &RenderSettings::InitializeClass,
                                                         &RenderSettings::PostInitializeClass,
                                                         &RenderSettings::CleanupClass});
        ProvideEngineClassRegistration(ClassRegistration{Light::kClassID, &Light::RegisterClass,
                                                         &Light::InitializeClass, nullptr, &Light::CleanupClass});
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(LightmapSettings));
        ProvideEngineClassRegistration(ClassRegistration{Font::kClassID, &Font::RegisterClass, &InitFontRasterizer,
                                                         nullptr, &ShutdownFontRasterizer});
        // The text components (TextMesh with its message handler) and the GUI element base.
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(GUIElement));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(TextRenderingPrivate::GUIText));
        ProvideEngineClassRegistration(ClassRegistration{
            TextRenderingPrivate::TextMesh::kClassID, &TextRenderingPrivate::TextMesh::RegisterClass,
            &TextRenderingPrivate::TextMesh::InitializeClass, nullptr, &TextRenderingPrivate::TextMesh::CleanupClass});
        // With its class start: the stored field renames and the name tables.
        ProvideEngineClassRegistration(ClassRegistration{Animator::kClassID, &Animator::RegisterClass,
                                                         &Animator::InitializeClass, nullptr,
                                                         &Animator::CleanupClass});
        // The canvas classes with their class starts (message handlers, the canvas manager).
        ProvideEngineClassRegistration(ClassRegistration{UI::CanvasRenderer::kClassID,
                                                         &UI::CanvasRenderer::RegisterClass,
                                                         &UI::CanvasRenderer::InitializeClass, nullptr, nullptr});
        ProvideEngineClassRegistration(ClassRegistration{UI::CanvasGroup::kClassID, &UI::CanvasGroup::RegisterClass,
                                                         &UI::CanvasGroup::InitializeClass, nullptr, nullptr});
        ProvideEngineClassRegistration(ClassRegistration{UI::Canvas::kClassID, &UI::Canvas::RegisterClass,
                                                         &UI::Canvas::InitializeClass, nullptr,
                                                         &UI::Canvas::CleanupClass});
        // The legacy particle classes (the ellipsoid emitters' level-load reset with their class).
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ParticleAnimator));
        ProvideEngineClassRegistration(ClassRegistration{
            EllipsoidParticleEmitter::kClassID, &EllipsoidParticleEmitter::RegisterClass,
            &EllipsoidParticleEmitter::InitializeClass, nullptr, &EllipsoidParticleEmitter::CleanupClass});
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ParticleRenderer));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(WorldParticleCollider));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(MeshParticleEmitter));
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ParticleEmitter));
        // The script classes are the registration table of the managed images: the engine's, the
        // UI library's and the game's.
        RegisterScriptApiClasses();
        RegisterUiLibraryClasses();
        RegisterTextComponentsClasses();
        RegisterGameClasses();
        // Scriptable objects reach the engine from their constructor, as in the player.
        RegisterObjectInternalCalls();
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClassesAndMessages();
        return true;
    }();
    (void)registered;
}

bool BuildSerializedFileFromJson(const std::string& jsonText, const std::string& sourceName,
                                 const DataBuildOptions& options, std::vector<UInt8>& out, std::string& error,
                                 std::string* outFileName, std::vector<UInt8>* outResource)
{
    EnsureDataBuilderClassesRegistered();
    JsonValue root;
    std::string why;
    if (!JsonValue::Parse(jsonText, root, why))
        return Fail(error, sourceName, why);
    if (!root.IsObject())
        return Fail(error, sourceName, "the source is an object with \"objects\"");
    for (const auto& member : root.Members())
        if (member.first != "file" && member.first != "objects" && member.first != "externals" &&
            member.first != "scriptManager" && member.first != "scriptAssets" && member.first != "scriptStandIns")
            return Fail(error, sourceName, "unknown member \"" + member.first + "\"");

    std::string fileName = sourceName;
    if (const JsonValue* file = root.Find("file"))
    {
        // The name becomes a path in the data folder: no folder parts.
        if (!file->IsString() || file->AsString().empty() || file->AsString() == "." || file->AsString() == ".." ||
            file->AsString().find_first_of(std::string("/\\\0", 3)) != std::string::npos)
            return Fail(error, sourceName, "\"file\" must be a plain file name");
        fileName = file->AsString();
    }

    Bytes resource; // the sounds audio clips make
    std::vector<std::string> externals;
    if (const JsonValue* list = root.Find("externals"))
    {
        if (!list->IsArray())
            return Fail(error, sourceName, "\"externals\" must be an array of path names");
        for (size_t i = 0; i < list->Size(); ++i)
        {
            if (!(*list)[i].IsString())
                return Fail(error, sourceName, "\"externals\" must be an array of path names");
            externals.push_back((*list)[i].AsString());
        }
    }

    const JsonValue* objects = root.Find("objects");
    if (objects == nullptr || !objects->IsArray())
        return Fail(error, sourceName, "\"objects\" must be an array");
    std::vector<const JsonValue*> entries;
    for (size_t i = 0; i < objects->Size(); ++i)
        entries.push_back(&(*objects)[i]);

    // "scriptManager" adds the script assets and the script manager after the listed objects, or
    // only the manager naming the assets of another file (with stand-ins for them);
    // "scriptAssets" adds only the assets; "scriptStandIns" only the stand-ins for another file's
    // assets, so that a level's components name their scripts without a script manager of its own.
    JsonValue generated;
    {
        SInt64 lastPathID = SInt64(entries.size());
        for (const JsonValue* entry : entries)
            if (const JsonValue* path = entry->IsObject() ? entry->Find("pathID") : nullptr)
                if (path->IsInteger() && !path->IsUnsignedHuge())
                    lastPathID = std::max(lastPathID, SInt64(path->AsInt64()));
        auto positive = [](const JsonValue* value) {
            return value != nullptr && value->IsInteger() && !value->IsUnsignedHuge() && value->AsInt64() > 0;
        };
        std::string json;
        const ScriptClassScan scan = ScanScriptClasses();
        if (const JsonValue* assets = root.Find("scriptAssets"))
        {
            if (!positive(assets))
                return Fail(error, sourceName, "\"scriptAssets\" must be the first path ID of the script assets");
            json += ScriptAssetsJson(scan, assets->AsInt64(), 0);
            lastPathID = std::max(lastPathID, assets->AsInt64() + SInt64(scan.scripts.size()) - 1);
        }
        if (const JsonValue* standIns = root.Find("scriptStandIns"))
        {
            const JsonValue* file = standIns->IsObject() ? standIns->Find("file") : nullptr;
            const JsonValue* first = standIns->IsObject() ? standIns->Find("pathID") : nullptr;
            if (!positive(file) || size_t(file->AsInt64()) > externals.size() || !positive(first) || standIns->Size() != 2)
                return Fail(error, sourceName,
                            "\"scriptStandIns\" is {\"file\": n, \"pathID\": p} with n naming an entry of \"externals\"");
            json += ScriptAssetsJson(scan, first->AsInt64(), SInt32(file->AsInt64()));
        }
        if (const JsonValue* scripts = root.Find("scriptManager"))
        {
            // A number is the first path ID of the added objects: a behaviour is read with its
            // script's fields only when its script is in memory already, and a file is read in
            // path ID order, so the scene's objects come after the scripts.
            const JsonValue* elsewhere = scripts->IsObject() ? scripts->Find("scripts") : nullptr;
            const JsonValue* file = elsewhere != nullptr && elsewhere->IsObject() ? elsewhere->Find("file") : nullptr;
            const JsonValue* first = elsewhere != nullptr && elsewhere->IsObject() ? elsewhere->Find("pathID") : nullptr;
            const JsonValue* at = scripts->IsObject() ? scripts->Find("pathID") : nullptr;
            if (scripts->IsObject())
            {
                if (!positive(file) || size_t(file->AsInt64()) > externals.size() || !positive(first) ||
                    (at != nullptr && !positive(at)) || scripts->Size() != (at != nullptr ? 2u : 1u) ||
                    elsewhere->Size() != 2)
                    return Fail(error, sourceName,
                                "\"scriptManager\" as an object is {\"scripts\": {\"file\": n, \"pathID\": p}, "
                                "\"pathID\": m} with n naming an entry of \"externals\" (\"pathID\" optional)");
                const SInt64 managerPath = at != nullptr ? at->AsInt64() : lastPathID + 1;
                json += ScriptAssetsJson(scan, first->AsInt64(), SInt32(file->AsInt64()));
                json += ScriptManagerJson(scan, managerPath, SInt32(file->AsInt64()), first->AsInt64());
            }
            else
            {
                const bool placed = positive(scripts);
                if (!scripts->IsBool() && !placed)
                    return Fail(error, sourceName,
                                "\"scriptManager\" must be true, false, the first path ID of the added objects or an object");
                if (placed || scripts->AsBool())
                {
                    const SInt64 firstPath = placed ? scripts->AsInt64() : lastPathID + 1;
                    json += ScriptAssetsJson(scan, firstPath, 0);
                    json += ScriptManagerJson(scan, firstPath + SInt64(scan.scripts.size()), 0, firstPath);
                }
            }
        }
        if (!json.empty())
        {
            if (json.back() == ',')
                json.pop_back();
            if (!JsonValue::Parse("[" + json + "]", generated, why))
                return Fail(error, sourceName, "the script manager's objects: " + why);
            for (size_t i = 0; i < generated.Size(); ++i)
                entries.push_back(&generated[i]);
        }
    }

    // What each source object is, before any is made.
    std::vector<SourceObject> sources(entries.size());
    std::map<std::string, size_t> byName;
    std::map<SInt64, size_t> byPath;
    const size_t listedCount = objects->Size();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const JsonValue& entry = *entries[i];
        const std::string where = "objects[" + std::to_string(i) + "]";
        if (!entry.IsObject())
            return Fail(error, sourceName, where + " must be an object");
        for (const auto& member : entry.Members())
            if (member.first != "name" && member.first != "class" && member.first != "pathID" && member.first != "fields" &&
                member.first != "make" &&
                !(member.first == "standInFile" && i >= listedCount))
                return Fail(error, sourceName, where + ": unknown member \"" + member.first + "\"");
        SourceObject& source = sources[i];
        if (const JsonValue* standIn = entry.Find("standInFile"))
            source.fileID = SInt32(standIn->AsInt64());
        const JsonValue* cls = entry.Find("class");
        if (cls == nullptr)
            return Fail(error, sourceName, where + ": \"class\" is missing");
        if (!ClassOf(*cls, source.classID, why))
            return Fail(error, sourceName, where + ": " + why);
        source.pathID = SInt64(i + 1);
        if (const JsonValue* path = entry.Find("pathID"))
        {
            if (!path->IsInteger() || path->IsUnsignedHuge() || path->AsInt64() == 0)
                return Fail(error, sourceName, where + ": \"pathID\" must be a non-zero integer");
            source.pathID = path->AsInt64();
        }
        if (source.fileID == 0 && !byPath.emplace(source.pathID, i).second)
            return Fail(error, sourceName, where + ": path ID " + std::to_string(source.pathID) + " is used twice");
        if (const JsonValue* name = entry.Find("name"))
        {
            if (!name->IsString() || name->AsString().empty())
                return Fail(error, sourceName, where + ": \"name\" must be a text");
            source.name = name->AsString();
            if (!byName.emplace(source.name, i).second)
                return Fail(error, sourceName, where + ": the name \"" + source.name + "\" is used twice");
        }
        source.fields = entry.Find("fields");
        if (source.fields != nullptr && !source.fields->IsObject())
            return Fail(error, sourceName, where + ": \"fields\" must be an object");
        source.make = entry.Find("make");
        if (source.make != nullptr &&
            ((source.classID != Mesh::kClassID && source.classID != AnimationClip::kClassID &&
              source.classID != Texture2D::kClassID && source.classID != Cubemap::kClassID &&
              source.classID != AudioClip::kClassID && source.classID != Shader::kClassID &&
              source.classID != kSceneSettingsClassID && source.classID != LightProbes::kClassID &&
              source.classID != AudioMixer::kClassID && source.classID != Font::kClassID &&
              source.classID != Avatar::kClassID && source.classID != AnimatorController::kClassID &&
              source.classID != TerrainData::kClassID &&
              source.classID != NavMeshData::kClassID) ||
             !source.make->IsObject()))
            return Fail(error, sourceName, where + ": \"make\" is an object, for a Mesh, an AnimationClip, a Texture2D, a "
                                                   "Cubemap, an AudioClip, a Shader, a SceneSettings, LightProbes, an "
                                                   "AudioMixer, a Font, an Avatar, an AnimatorController, a "
                                                   "TerrainData or a NavMeshData only");
        if (source.make != nullptr && source.classID == kSceneSettingsClassID)
        {
            if (!MakeSceneSettingsFields(*source.make, source.fields, source.madeFields, why))
                return Fail(error, sourceName, where + ": " + why);
            source.fields = &source.madeFields;
        }
        if (source.make != nullptr && source.classID == Shader::kClassID &&
            !LoadShaderSource(*source.make, options.sourceFolder, source, why))
            return Fail(error, sourceName, where + ": " + why);
    }

    BuildScope scope;
    for (SourceObject& source : sources)
    {
        source.object = Object::Produce(source.classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (source.object == nullptr)
            return Fail(error, sourceName, "class " + ClassNameOfID(source.classID) + " made no object");
        scope.Own(source.object);
        // A new object's defaults are what Reset gives it, as for an object made from code.
        source.object->Reset();
        scope.Hook().Add(source.object->GetInstanceID(), SerializedIdentifier{source.fileID, source.pathID});
        // A mixer's constant comes first: its default bytes then already hold it.
        if (source.make != nullptr && source.classID == AudioMixer::kClassID &&
            !MakeMixerConstant(*static_cast<AudioMixer*>(source.object), *source.make, why))
            return Fail(error, sourceName, source.name + ": " + why);
    }

    const JsonReferenceResolver resolver = [&](const JsonValue& value, SerializedIdentifier& id, std::string& why) {
        id = SerializedIdentifier{};
        if (value.IsNull())
            return true;
        if (value.IsString())
        {
            auto found = byName.find(value.AsString());
            if (found == byName.end())
            {
                why = "no object named \"" + value.AsString() + "\"";
                return false;
            }
            id.fileID = sources[found->second].fileID;
            id.pathID = sources[found->second].pathID;
            return true;
        }
        if (value.IsInteger() && !value.IsUnsignedHuge())
        {
            if (byPath.count(value.AsInt64()) == 0)
            {
                why = "no object with path ID " + std::to_string(value.AsInt64()) + " in this file";
                return false;
            }
            id.pathID = value.AsInt64();
            return true;
        }
        const JsonValue* file = value.IsObject() ? value.Find("file") : nullptr;
        const JsonValue* path = value.IsObject() ? value.Find("pathID") : nullptr;
        if (file != nullptr && path != nullptr && value.Size() == 2 && file->IsInteger() && path->IsInteger() &&
            !path->IsUnsignedHuge() && file->AsInt64() >= 1 && size_t(file->AsInt64()) <= externals.size())
        {
            id.fileID = SInt32(file->AsInt64());
            id.pathID = path->AsInt64();
            return true;
        }
        why = "a reference is an object's name, a path ID, null or {\"file\": n, \"pathID\": p} with n naming an "
              "entry of \"externals\"";
        return false;
    };

    // Fields from the JSON through each class's own tree and default bytes, read into the object.
    auto encodeAndRead = [&](SourceObject& source, bool knownFieldsOnly) {
        TypeTree tree;
        GenerateTypeTree(*source.object, tree, kFileFlags);
        const Bytes defaults = WriteObject(*source.object);
        Bytes fields;
        const bool encoded = knownFieldsOnly
                                 ? EncodeObjectFromJsonKnownFields(tree, defaults, source.fields, resolver, fields, why)
                                 : EncodeObjectFromJson(tree, defaults, source.fields, resolver, fields, why);
        if (!encoded)
            return Fail(error, sourceName, (source.name.empty() ? ClassNameOfID(source.classID) : source.name) + ": " + why);
        const size_t read = ReadObjectBytes(*source.object, fields, false);
        if (read != fields.size())
            return Fail(error, sourceName, MismatchText(source.classID, read, fields.size()));
        source.bytes.swap(fields);
        // Mixer groups and snapshots not given an identity take the one their mixer's constant
        // made from their name.
        if (source.classID == AudioMixerGroup::kClassID || source.classID == AudioMixerSnapshot::kClassID)
        {
            const bool group = source.classID == AudioMixerGroup::kClassID;
            MixerGUID& id = group ? static_cast<AudioMixerGroup*>(source.object)->m_GroupID
                                  : static_cast<AudioMixerSnapshot*>(source.object)->m_SnapshotID;
            if (!id.value.IsValid())
            {
                id.value = MixerGUIDFromName(source.object->GetName());
                source.bytes = WriteObject(*source.object);
            }
        }
        if (source.classID == Avatar::kClassID)
        {
            // The stored size is what the constant takes in memory, so a load reserves one block.
            Avatar& avatar = *static_cast<Avatar*>(source.object);
            if (source.make != nullptr && !MakeHumanoidAvatar(avatar, *source.make, why))
                return Fail(error, sourceName, source.name + ": " + why);
            avatar.m_AvatarSize = avatar.MeasureConstantSize();
            source.bytes = WriteObject(avatar);
        }
        if (source.make != nullptr && source.classID == AnimationClip::kClassID)
        {
            if (!MakeClip(*static_cast<AnimationClip*>(source.object), *source.make, why))
                return Fail(error, sourceName, source.name + ": " + why);
            // Compression rounds: the stored curves are those a read gives back, so read until
            // writing them again gives the same bytes.
            for (int pass = 0; pass < 4; ++pass)
            {
                source.bytes = WriteObject(*source.object);
                const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
                if (made != source.bytes.size())
                    return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
                if (WriteObject(*source.object) == source.bytes)
                    break;
            }
        }
        else if (source.make != nullptr && source.classID == AnimatorController::kClassID)
        {
            // The constant compiled from names, its clips found among this file's clips; then the
            // controller's bytes, read back as a load reads them (which checks the constant).
            const auto resolveClip = [&](const std::string& name, int32_t& instanceID) {
                for (const SourceObject& other : sources)
                    if (other.classID == AnimationClip::kClassID && other.name == name && other.object != nullptr)
                    {
                        instanceID = other.object->GetInstanceID();
                        return true;
                    }
                return false;
            };
            const ControllerClipResolver resolveBehaviour = [&](const std::string& name, int32_t& instanceID) {
                for (const SourceObject& other : sources)
                    if (other.classID == MonoBehaviour::kClassID && other.name == name && other.object != nullptr)
                    {
                        instanceID = other.object->GetInstanceID();
                        return true;
                    }
                return false;
            };
            if (!MakeController(*static_cast<AnimatorController*>(source.object), *source.make, resolveClip, why,
                                &resolveBehaviour))
                return Fail(error, sourceName, source.name + ": " + why);
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        else if (source.make != nullptr && (source.classID == Texture2D::kClassID || source.classID == Cubemap::kClassID))
        {
            // The pixels through the texture's own creation, after its fields; then its bytes,
            // read back as a load reads them.
            if (!MakeTexturePixels(*static_cast<Texture2D*>(source.object), source.classID == Cubemap::kClassID,
                                   *source.make, why))
                return Fail(error, sourceName, source.name + ": " + why);
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        else if (source.make != nullptr && source.classID == Shader::kClassID)
        {
            // The text as the asset keeps it (the base's setter: nothing is built here) and the
            // shaders it names, found by their declared names among this file's shaders.
            Shader& shader = *static_cast<Shader*>(source.object);
            shader.TextAsset::SetScriptText(source.shaderText.c_str(), 0);
            shader.SetShaderIsBaked(true);
            shader.GetDependencies().clear();
            for (const std::string& reference : source.shaderReferences)
            {
                const SourceObject* found = nullptr;
                for (const SourceObject& other : sources)
                    if (other.classID == Shader::kClassID && other.make != nullptr && other.shaderName == reference)
                        found = &other;
                if (found == nullptr)
                    return Fail(error, sourceName,
                                source.name + ": the shader \"" + reference + "\" that \"" + source.shaderName +
                                    "\" names is not among this file's shaders");
                const PPtr<Shader> dependency(found->object->GetInstanceID());
                if (std::find(shader.GetDependencies().begin(), shader.GetDependencies().end(), dependency) ==
                    shader.GetDependencies().end())
                    shader.GetDependencies().push_back(dependency);
            }
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        else if (source.make != nullptr && source.classID == LightProbes::kClassID)
        {
            // The cells derived from the source's tessellation, then the asset's bytes read back
            // as a load reads them (which checks the cells again).
            if (!MakeLightProbes(*static_cast<LightProbes*>(source.object), *source.make, why))
                return Fail(error, sourceName, source.name + ": " + why);
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        else if (source.make != nullptr && source.classID == TerrainData::kClassID)
        {
            // The heights and the patch pyramid's errors and heights after the fields (the scale
            // among them); then the asset's bytes read back as a load reads them.
            if (!MakeTerrainData(*static_cast<TerrainData*>(source.object), *source.make, why))
                return Fail(error, sourceName, source.name + ": " + why);
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        else if (source.make != nullptr && source.classID == NavMeshData::kClassID)
        {
            // Tiles, height meshes and links after the fields; then read back as a load reads them.
            if (!MakeNavMeshData(*static_cast<NavMeshData*>(source.object), *source.make, why))
                return Fail(error, sourceName, source.name + ": " + why);
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        else if (source.make != nullptr && source.classID == Font::kClassID)
        {
            // The font file's bytes become the font's embedded data.
            if (!LoadFontFile(*source.make, static_cast<Font*>(source.object)->m_FontData, why))
                return Fail(error, sourceName, source.name + ": " + why);
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        else if (source.make != nullptr && source.classID == AudioClip::kClassID)
        {
            if (!MakeClipTone(*static_cast<AudioClip*>(source.object), *source.make, fileName + ".resource", resource,
                              why))
                return Fail(error, sourceName, source.name + ": " + why);
            source.bytes = WriteObject(*source.object);
        }
        else if (source.make != nullptr && source.classID == Mesh::kClassID)
        {
            // The geometry through the mesh's own setters, after the fields (its compression level
            // among them) are in; then the mesh's own bytes, read back as a load reads them.
            const JsonValue* shape = source.make->Find("shape");
            const JsonValue* size = source.make->Find("size");
            // Optional: "triangles" or "convex", baked with the physics kit's cooker into the
            // mesh's baked collision fields, so that the player loads it without cooking.
            const JsonValue* collision = source.make->Find("collision");
            const bool collisionValid = collision == nullptr || (collision->IsString() && (collision->AsString() == "triangles" ||
                                                                                           collision->AsString() == "convex"));
            // Optional: "uv2": true gives the shape lightmap coordinates (a copy of its UVs).
            const JsonValue* uv2 = source.make->Find("uv2");
            // Optional for a box: "segments": [x, y, z], each face a grid of that many cells (1..64).
            const JsonValue* segmentsValue = source.make->Find("segments");
            int segments[3] = {1, 1, 1};
            bool segmentsValid = segmentsValue == nullptr || (segmentsValue->IsArray() && segmentsValue->Size() == 3);
            for (size_t axis = 0; segmentsValue != nullptr && segmentsValid && axis < 3; ++axis)
            {
                const JsonValue& count = (*segmentsValue)[axis];
                segmentsValid = count.IsNumber() && count.AsDouble() >= 1.0 && count.AsDouble() <= 64.0 &&
                                count.AsDouble() == std::floor(count.AsDouble());
                if (segmentsValid)
                    segments[axis] = int(count.AsDouble());
            }
            const size_t makeMembers = 2u + (collision != nullptr ? 1u : 0u) + (uv2 != nullptr ? 1u : 0u) +
                                       (segmentsValue != nullptr ? 1u : 0u);
            if (shape == nullptr || !shape->IsString() || size == nullptr || !size->IsArray() || size->Size() != 3 ||
                source.make->Size() != makeMembers || !collisionValid || (uv2 != nullptr && !uv2->IsBool()) ||
                !segmentsValid || !(*size)[0].IsNumber() || !(*size)[1].IsNumber() || !(*size)[2].IsNumber())
                return Fail(error, sourceName,
                            "\"make\" is {\"shape\": name, \"size\": [x, y, z]} with an optional \"collision\": "
                            "\"triangles\" or \"convex\", an optional \"uv2\": bool and an optional \"segments\": "
                            "[x, y, z] of whole numbers 1 to 64");
            const Vector3f extent(float((*size)[0].AsDouble()), float((*size)[1].AsDouble()), float((*size)[2].AsDouble()));
            auto& mesh = *static_cast<Mesh*>(source.object);
            if (!MakeMeshShape(mesh, shape->AsString(), extent, why, uv2 != nullptr && uv2->AsBool(),
                               segmentsValue != nullptr ? &segments : nullptr))
                return Fail(error, sourceName, why);
            if (collision != nullptr)
            {
                const bool convex = collision->AsString() == "convex";
                std::vector<uint8_t> baked;
                if (!BakeCollisionMesh(mesh, convex, baked))
                    return Fail(error, sourceName, source.name + ": its collision mesh does not cook");
                mesh.SetBakedCollisionMeshes(convex ? baked : std::vector<uint8_t>(),
                                             convex ? std::vector<uint8_t>() : baked);
            }
            source.bytes = WriteObject(*source.object);
            const size_t made = ReadObjectBytes(*source.object, source.bytes, false);
            if (made != source.bytes.size())
                return Fail(error, sourceName, MismatchText(source.classID, made, source.bytes.size()));
        }
        return true;
    };
    // A script component's script fields are in its tree only once its script names a class, and
    // the scripts may come after it: the scripts are set up from their fields first, then the
    // components get their script instances and take their whole sources. A component is not read
    // before its script can name its class: the read would bind it to no class and warn that the
    // script is missing.
    for (SourceObject& source : sources)
        if (source.classID != MonoBehaviour::kClassID && !encodeAndRead(source, false))
            return false;
    // The script manager's common table names the engine types the script fields are made of.
    for (SourceObject& source : sources)
        if (source.classID == MonoManager::kClassID)
            source.object->AfterLoad(0);
    // A file of assets whose script assets it has no script manager for (the default resources'
    // skin, a shared assets file's scriptable objects): one over every assembly resolves them
    // while the file is built, and goes with it.
    const auto isClass = [&](int classID) {
        return std::any_of(sources.begin(), sources.end(),
                           [classID](const SourceObject& source) { return source.classID == classID; });
    };
    if (!isClass(MonoManager::kClassID) && isClass(MonoScript::kClassID))
    {
        Object* made = Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        if (made == nullptr)
            return Fail(error, sourceName, "class MonoManager made no object");
        scope.Own(made);
        auto* manager = static_cast<MonoManager*>(made);
        manager->Reset();
        std::vector<std::string> assemblies{kEngineAssemblyFileName};
        for (const std::string& assembly : ScanScriptClasses().assemblies)
            assemblies.push_back(assembly);
        manager->SetAssemblyNames(assemblies);
        manager->AfterLoad(0);
    }
    for (SourceObject& source : sources)
        if (source.classID == MonoScript::kClassID)
            static_cast<MonoScript*>(source.object)->Rebuild();
    // Every component gets its script instance before any takes its source, so a reference
    // between two script components (either way round) finds its target's class.
    for (SourceObject& source : sources)
    {
        if (source.classID != MonoBehaviour::kClassID)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(source.object);
        const JsonValue* reference = source.fields != nullptr && source.fields->IsObject()
                                         ? source.fields->Find("m_Script")
                                         : nullptr;
        SerializedIdentifier identifier;
        if (reference != nullptr && !resolver(*reference, identifier, why))
            return Fail(error, sourceName, (source.name.empty() ? ClassNameOfID(source.classID) : source.name) +
                                               ": m_Script: " + why);
        // No script: the whole read below says so, once.
        if (const int32_t script = scope.Hook().SerializedIdentifierToInstanceID(identifier); script != 0)
            behaviour->SetScript(script);
    }
    for (SourceObject& source : sources)
        if (source.classID == MonoBehaviour::kClassID && !encodeAndRead(source, false))
            return false;
    // The class must keep what the source gave it: a value it drops or changes on reading (a
    // reference it cannot hold, say) would silently differ from the source.
    for (SourceObject& source : sources)
        if (WriteObject(*source.object) != source.bytes)
            return Fail(error, sourceName,
                        (source.name.empty() ? ClassNameOfID(source.classID) : source.name) +
                            ": the class does not keep the fields as given (a reference it cannot hold, or a value "
                            "it changes on reading)");
    // Written by the classes themselves once every reference has its object. An object has no
    // virtual swapped write, so big-endian bytes are the class's own bytes reversed leaf by leaf
    // along its tree, and the class's swapped read below proves them.
    for (SourceObject& source : sources)
    {
        // Tile blobs are bytes to the tree: the builder puts them in the file's order itself.
        const bool navBlobs = options.bigEndian && source.classID == NavMeshData::kClassID;
        if (navBlobs && !ConvertNavMeshBlobs(*static_cast<NavMeshData*>(source.object), true))
            return Fail(error, sourceName, "a NavMeshData tile cannot be put in the other byte order");
        source.bytes = WriteObject(*source.object);
        if (navBlobs)
            ConvertNavMeshBlobs(*static_cast<NavMeshData*>(source.object), false);
        if (options.bigEndian)
        {
            TypeTree tree;
            GenerateTypeTree(*source.object, tree, kFileFlags);
            Bytes swapped;
            if (!SwapObjectBytesByTree(tree, source.bytes, swapped, why))
                return Fail(error, sourceName, ClassNameOfID(source.classID) + ": " + why);
            source.bytes.swap(swapped);
        }
    }

    // Each object read back into a fresh one with the streamed read of the file's byte order; the
    // fresh object must consume every byte and write the same bytes again.
    for (SourceObject& source : sources)
    {
        Object* fresh = ProduceReadBackObject(source.classID);
        if (fresh == nullptr)
            return Fail(error, sourceName, "class " + ClassNameOfID(source.classID) + " made no object");
        scope.Own(fresh);
        scope.Hook().Add(fresh->GetInstanceID(), SerializedIdentifier{source.fileID, source.pathID});
        const size_t read = ReadObjectBytes(*fresh, source.bytes, options.bigEndian);
        if (read != source.bytes.size())
            return Fail(error, sourceName, MismatchText(source.classID, read, source.bytes.size()));
        // Later reads resolve the script to this fresh one: it finds its class as a load would.
        if (source.classID == MonoScript::kClassID)
            static_cast<MonoScript*>(fresh)->Rebuild();
        // A mesh hands its baked collision bytes to physics when read and keeps none: give the
        // fresh one the baked bytes again so that the rest of it is compared.
        if (source.classID == Mesh::kClassID)
        {
            const auto& baked = *static_cast<Mesh*>(source.object);
            static_cast<Mesh*>(fresh)->SetBakedCollisionMeshes(baked.GetBakedConvexToWrite(), baked.GetBakedTriangleToWrite());
        }
        if (WriteObject(*fresh) != WriteObject(*source.object))
            return Fail(error, sourceName, ClassNameOfID(source.classID) + " reads back different values");
    }
    if (!LoggedErrors().empty())
        return Fail(error, sourceName, "logged while building: " + LoggedErrors().front());

    SerializedFileWriter writer(options.formatVersion, options.bigEndian);
    writer.SetVersionText("5.0.2f1");
    writer.SetTargetPlatform(kBuildTargetPlatform);
    writer.SetHasTypeTrees(options.typeTrees);
    writer.SetObjectAlignment(8);
    std::vector<std::unique_ptr<TypeTree>> trees;
    // One type per class, keyed {class ID, 0}; with stored layouts, each script's behaviours have
    // a type of their own (negative IDs, keyed {114, script}), since a behaviour's layout holds its
    // script's fields and one read with another script's layout loses or overruns them.
    std::vector<std::pair<std::pair<int, SInt32>, SInt32>> typed;
    SInt32 nextScriptTypeID = -1;
    for (const SourceObject& source : sources)
    {
        if (source.fileID != 0)
            continue;
        SInt32 script = 0;
        // Negative type IDs exist from format 13 on; older files keep one type per class.
        if (options.typeTrees && options.formatVersion >= 13 && source.classID == MonoBehaviour::kClassID)
        {
            const auto* behaviour = static_cast<const MonoBehaviour*>(source.object);
            if (behaviour->GetInstance() != nullptr)
                script = behaviour->GetScriptInstanceID();
        }
        const std::pair<int, SInt32> key{source.classID, script};
        auto found = std::find_if(typed.begin(), typed.end(), [&](const auto& entry) { return entry.first == key; });
        if (found == typed.end())
        {
            SerializedFileWriterType type;
            type.typeID = script != 0 ? nextScriptTypeID-- : source.classID;
            if (script != 0)
                if (const MonoScript* asset = static_cast<const MonoBehaviour*>(source.object)->GetScript())
                    std::memcpy(type.scriptIdentifierHash, asset->GetPropertiesHash().hashData.u32,
                                sizeof(type.scriptIdentifierHash));
            trees.push_back(std::make_unique<TypeTree>());
            GenerateTypeTree(*source.object, *trees.back(), kFileFlags);
            type.tree = trees.back().get();
            writer.AddType(type);
            found = typed.insert(typed.end(), {key, type.typeID});
        }
        SerializedFileWriterObject object;
        object.pathID = source.pathID;
        object.typeID = found->second;
        object.classID = SInt16(source.classID);
        object.bytes = source.bytes;
        writer.AddObject(object);
    }
    for (const std::string& path : externals)
        writer.AddExternalReference({path, {0, 0, 0, 0}, 0, ""});

    Bytes file;
    if (!writer.Write(file, nullptr, &why))
        return Fail(error, sourceName, why);

    // The whole file through the engine's reader: it must open, and no object read may log (a
    // byte-count mismatch message, a range report).
    {
        auto* reader = new SerializedAssetFile;
        const bool opened =
            reader->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(file, 7168, fileName), nullptr, 0);
        if (opened)
            for (const SourceObject& source : sources)
            {
                if (source.fileID != 0)
                    continue;
                Object* fresh = ProduceReadBackObject(source.classID);
                if (fresh == nullptr)
                    continue;
                scope.Own(fresh);
                reader->ReadObject(source.pathID, 1, false, nullptr, nullptr, *fresh);
            }
        const SerializedFileFailure failure = reader->GetFailure();
        reader->Release();
        if (!opened)
            return Fail(error, sourceName, std::string("the reader refuses the file: ") + SerializedFileFailureName(failure));
        if (!LoggedErrors().empty())
            return Fail(error, sourceName, "logged while reading the file back: " + LoggedErrors().front());
    }
    out.swap(file);
    if (outFileName != nullptr)
        *outFileName = fileName;
    if (outResource != nullptr)
        outResource->swap(resource);
    return true;
}

bool BuildDataFolder(const std::string& sourceFolder, const std::string& outputFolder, const DataBuildOptions& options,
                     std::string& error, std::vector<std::string>* outWritten)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> sources;
    for (fs::directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            sources.push_back(it->path());
    if (ec)
        return Fail(error, sourceFolder, "cannot list the sources: " + ec.message());
    std::sort(sources.begin(), sources.end());
    if (sources.empty())
        return Fail(error, sourceFolder, "no *.json sources");

    // Everything is built in memory first: one bad source writes nothing at all.
    std::vector<std::pair<std::string, Bytes>> files;
    for (const fs::path& source : sources)
    {
        std::ifstream in(source, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in.good() && !in.eof())
            return Fail(error, source.string(), "cannot read");
        // A "giData" source writes a level's GI files instead of a serialized file, a "setList" one the
        // set-list file, a "remoteData" one the remote-data server's files.
        {
            JsonValue root;
            std::string why;
            if (JsonValue::Parse(text.str(), root, why) && root.IsObject())
            {
                if (const JsonValue* giData = root.Find("giData"))
                {
                    if (root.Size() != 1 || !MakeGIDataFiles(*giData, files, why))
                        return Fail(error, source.string(), root.Size() != 1 ? "\"giData\" stands alone" : why);
                    continue;
                }
                else if (const JsonValue* setList = root.Find("setList"))
                {
                    if (root.Size() != 1 || !MakeSetListFiles(*setList, files, why))
                        return Fail(error, source.string(), root.Size() != 1 ? "\"setList\" stands alone" : why);
                    continue;
                }
                else if (const JsonValue* remoteData = root.Find("remoteData"))
                {
                    if (root.Size() != 1 || !MakeRemoteDataFiles(*remoteData, files, why))
                        return Fail(error, source.string(), root.Size() != 1 ? "\"remoteData\" stands alone" : why);
                    continue;
                }
            }
        }
        Bytes bytes;
        Bytes resource;
        std::string name;
        DataBuildOptions folderOptions = options;
        folderOptions.sourceFolder = sourceFolder;
        if (!BuildSerializedFileFromJson(text.str(), source.filename().string(), folderOptions, bytes, error, &name,
                                         &resource))
            return false;
        if (name == source.filename().string())
            name = source.stem().string();
        for (const auto& done : files)
            if (done.first == name)
                return Fail(error, source.string(), "a second source for \"" + name + "\"");
        files.emplace_back(name, std::move(bytes));
        if (!resource.empty())
            files.emplace_back(name + ".resource", std::move(resource));
    }

    fs::create_directories(outputFolder, ec);
    if (ec)
        return Fail(error, outputFolder, "cannot create: " + ec.message());
    for (const auto& [name, bytes] : files)
    {
        const std::string path = (fs::path(outputFolder) / name).string();
        std::string why;
        if (name.find('/') != std::string::npos)
            fs::create_directories(fs::path(path).parent_path(), ec);
        if (!WriteFileReplacing(path, bytes, &why))
            return Fail(error, path, why);
        if (outWritten != nullptr)
            outWritten->push_back(path);
    }
    return true;
}

#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <algorithm>
#include <cstring>

namespace
{
struct BuiltinRow
{
    int64_t pathID;
    const char* className;
    const char* name;
};

// The engine's built-in assets, in registration order (the order their instance IDs are given in).
constexpr BuiltinRow kBuiltinRows[] = {
    {17, "Shader", "Internal-ErrorShader.shader"},
    {62, "Shader", "Camera-DepthNormalTexture.shader"},
    {64, "Shader", "Internal-PrePassCollectShadows.shader"},
    {65, "Shader", "Internal-CombineDepthNormals.shader"},
    {66, "Shader", "Internal-BlitCopy.shader"},
    {68, "Shader", "Internal-Clear.shader"},
    {70, "Shader", "Internal-SplashShadowCaster.shader"},
    {71, "Shader", "Internal-SplashShadowBlur.shader"},
    {72, "Shader", "Internal-SplashShadowReceiver.shader"},
    {73, "Shader", "Internal-SplashShadowReceiverSimple.shader"},
    {102, "Shader", "Internal-Flare.shader"},
    {105, "Shader", "Internal-Halo.shader"},
    {10001, "Texture2D", "Soft.psd"},
    {9000, "Shader", "Internal-GUITextureClip.shader"},
    {9001, "Shader", "Internal-GUITextureClipText.shader"},
    {9002, "Shader", "Internal-GUITexture.shader"},
    {9003, "Shader", "Internal-GUITextureBlit.shader"},
    {10100, "Material", "Arial.ttf"},
    {10101, "Shader", "Font.shader"},
    {10102, "Font", "Arial.ttf"},
    {10103, "Texture2D", "Arial.ttf"},
    {10202, "Mesh", "Cube.fbx"},
    {10206, "Mesh", "New-Cylinder.fbx"},
    {10207, "Mesh", "New-Sphere.fbx"},
    {10208, "Mesh", "New-Capsule.fbx"},
    {10209, "Mesh", "New-Plane.fbx"},
    {10210, "Mesh", "Quad.fbx"},
    {10211, "Mesh", "icosphere.fbx"},
    {10212, "Mesh", "icosahedron.fbx"},
    {10213, "Mesh", "pyramid.fbx"},
    {10200, "Mesh", "Sphere.fbx"},
    {10203, "Mesh", "Cylinder.fbx"},
    {10204, "Mesh", "Plane.fbx"},
    {10205, "Mesh", "Capsule.fbx"},
    {10401, "Texture2D", "EscToExit_back.png"},
    {10402, "Texture2D", "EscToExit_text.png"},
    {10411, "Texture2D", "WarningSign.psd"},
    {10403, "Texture2D", "OrvexSplash-cube.png"},
    {10404, "Texture2D", "OrvexSplash-text.png"},
    {10405, "Texture2D", "OrvexWaterMark-dev.png"},
    {10406, "Texture2D", "OrvexSplashBack.png"},
    {10753, "Shader", "Sprites-Default.shader"},
    {10754, "Material", "Sprites-Default.mat"},
    {11000, "MonoBehaviour", "GameSkin/GameSkin.guiskin"},
    {11001, "Texture2D", "GameSkin/box.png"},
    {11002, "Texture2D", "GameSkin/button active.png"},
    {11003, "Texture2D", "GameSkin/button hover.png"},
    {11004, "Texture2D", "GameSkin/button on hover.png"},
    {11005, "Texture2D", "GameSkin/button on.png"},
    {11006, "Texture2D", "GameSkin/button.png"},
    {11007, "Texture2D", "GameSkin/horizontal scrollbar thumb.png"},
    {11008, "Texture2D", "GameSkin/horizontal scrollbar.png"},
    {11009, "Texture2D", "GameSkin/horizontalslider.png"},
    {11010, "Texture2D", "GameSkin/slider thumb active.png"},
    {11011, "Texture2D", "GameSkin/slider thumb.png"},
    {11012, "Texture2D", "GameSkin/slidert humb hover.png"},
    {11013, "Texture2D", "GameSkin/toggle active.png"},
    {11014, "Texture2D", "GameSkin/toggle hover.png"},
    {11015, "Texture2D", "GameSkin/toggle on hover.png"},
    {11016, "Texture2D", "GameSkin/toggle on.png"},
    {11017, "Texture2D", "GameSkin/toggle on active.png"},
    {11018, "Texture2D", "GameSkin/toggle.png"},
    {11019, "Texture2D", "GameSkin/vertical scrollbar thumb.png"},
    {11020, "Texture2D", "GameSkin/vertical scrollbar.png"},
    {11021, "Texture2D", "GameSkin/verticalslider.png"},
    {11022, "Texture2D", "GameSkin/window on.png"},
    {11023, "Texture2D", "GameSkin/window.png"},
    {11024, "Texture2D", "GameSkin/textfield.png"},
    {11025, "Texture2D", "GameSkin/textfield on.png"},
    {11026, "Texture2D", "GameSkin/textfield hover.png"},
    {11998, "MonoScript", "DeveloperConsole"},
    {11999, "MonoScript", "UserAuthorizationDialog"},
    {12001, "MonoScript", "GUISkin"},
};

// Asked for before the table exists (the splash and the first shaders); everything else waits.
constexpr const char* kEarlyNames[] = {"Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
                                       "UI/UI-Default.shader", "UI/UI-DefaultFont.shader", "Normal-Diffuse.shader"};

bool IsEarlyName(const char* name)
{
    for (const char* early : kEarlyNames)
        if (std::strcmp(early, name) == 0)
            return true;
    return false;
}

bool IsOrderedBefore(const BuiltinResource& entry, const char* name, int classID)
{
    const int order = std::strcmp(entry.name, name);
    return order < 0 || (order == 0 && entry.classID < classID);
}

BuiltinResourceManager* s_BuiltinResourceManager = nullptr;

void StaticInitializeBuiltinResourceManager()
{
    if (s_BuiltinResourceManager == nullptr)
        s_BuiltinResourceManager = new BuiltinResourceManager();
}

void StaticCleanupBuiltinResourceManager()
{
    delete s_BuiltinResourceManager;
    s_BuiltinResourceManager = nullptr;
}

const bool s_BuiltinResourceManagerRegistered = []
{
    RegisterStaticInitCleanup(&StaticInitializeBuiltinResourceManager, &StaticCleanupBuiltinResourceManager, 0);
    return true;
}();
} // namespace

void BuiltinResourceManager::RegisterResource(const char* name, const char* className, int64_t pathID)
{
    BuiltinResource entry;
    entry.name = name;
    entry.classID = ClassIDFromName(className);
    entry.pathID = pathID;
    PersistentManagerInterface* manager = GetPersistentManagerPtr();
    entry.instanceID = manager != nullptr ? manager->GetInstanceIDFromPathAndFileID(m_ResourcePath, pathID) : 0;
    m_Resources.push_back(entry);
}

void BuiltinResourceManager::RegisterResources()
{
    m_ResourcePath = kResourcePath;
    m_TableBuilt = true;
    m_Resources.clear(); // a second start-up must not list every asset twice
    for (const BuiltinRow& row : kBuiltinRows)
        RegisterResource(row.name, row.className, row.pathID);
    SortResources();
}

void BuiltinResourceManager::SortResources()
{
    std::stable_sort(m_Resources.begin(), m_Resources.end(),
                     [](const BuiltinResource& a, const BuiltinResource& b)
                     { return IsOrderedBefore(a, b.name, b.classID); });
}

void BuiltinResourceManager::Clear()
{
    m_Resources.clear();
    m_TableBuilt = false;
}

int32_t BuiltinResourceManager::GetResourceInstanceID(int classID, const char* name) const
{
    auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
                               [classID](const BuiltinResource& entry, const char* key)
                               { return IsOrderedBefore(entry, key, classID); });
    if (it == m_Resources.end() || it->classID != classID || std::strcmp(it->name, name) != 0)
        return 0;
    return it->instanceID;
}

Object* BuiltinResourceManager::GetResource(int classID, const char* name)
{
    if (!m_TableBuilt && !IsEarlyName(name))
        return nullptr;
    const int32_t id = GetResourceInstanceID(classID, name);
    Object* object = nullptr;
    if (id != 0)
    {
        object = FindObjectInMemory(id);
        if (object == nullptr)
            object = ObjectFromIdLoad(id);
    }
    if (object != nullptr && object->IsDerivedFromClassID(classID))
        return object;
    ErrorString((std::string("The resource ") + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Static initialisers may not have run yet in tools and tests that use the table directly.
    StaticInitializeBuiltinResourceManager();
    return *s_BuiltinResourceManager;
}

void InitializeBuiltinResources()
{
    GetBuiltinResourceManager().RegisterResources();
}

#pragma once
// ScriptMapper (class ID 94, manager 4): finds a shader by the name its source declares. The table
// comes from the player data; old names of built-in shaders are translated to their current ones.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <map>
#include <string>

class Shader;

// Shader references ordered by instance ID.
struct ShaderPPtrLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

// The stored shader-to-name table and the name-to-shader multimap rebuilt from it after each read.
struct NameToObjectMap
{
    using ObjectToName = std::map<PPtr<Shader>, std::string, ShaderPPtrLess>;
    using NameToObject = std::multimap<std::string, PPtr<Shader>>;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void Add(const PPtr<Shader>& shader, const std::string& name);
    void RebuildNameToObject();

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(ScriptMapper, GlobalGameManager, 94, false)
    ORVEX_DECLARE_TRANSFER
public:
    ScriptMapper(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    // The shader declared under the name (or under the current name of an old built-in one).
    Shader* FindShader(const std::string& name) const;
    // The current name of an old built-in shader name, or null.
    static const char* LookupRenamedShader(const char* name);

    // What the builder and tests fill.
    void AddShader(const PPtr<Shader>& shader, const std::string& name) { m_Shaders.Add(shader, name); }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    Shader* FindShaderInMap(const std::string& name) const;

    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

// The manager at index 4; null when there is none.
ScriptMapper* GetScriptMapperPtr();
ScriptMapper& GetScriptMapper();

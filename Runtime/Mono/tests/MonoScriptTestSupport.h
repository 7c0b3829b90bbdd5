#pragma once
// Script classes made on the fly for the script-asset and script-cache tests: a class of the
// test image with declared (bodiless) methods, which is all the method table looks at.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <map>
#include <string>
#include <vector>

namespace ScriptTestSupport
{
constexpr const char* kTestImage = "Assembly-CSharp.dll";

struct TestScriptObject : OrvexEngine::MonoBehaviour
{
};

struct MethodShape
{
    const char* name;
    std::vector<Managed::TypeRecord*> params;
    Managed::TypeRecord* returnType = nullptr; // null: void
    bool isStatic = false;
};

inline Managed::ClassRecord* EngineClass(const char* name)
{
    RegisterScriptApiClasses();
    return ScriptingClassFromName(ScriptingImageFromName(kEngineAssemblyFileName), "OrvexEngine", name);
}

inline Managed::TypeRecord* TypeOfClass(Managed::ClassRecord* klass)
{
    return &klass->m_Type;
}

inline Managed::TypeRecord* EngineType(const char* name)
{
    return TypeOfClass(EngineClass(name));
}

inline Managed::TypeRecord* IEnumeratorType()
{
    return TypeOfClass(Managed::Corlib().m_IEnumerator);
}

// The class `name` of the test image, made on the first call (later calls return it as it is).
// `parent` null: OrvexEngine.MonoBehaviour.
inline Managed::ClassRecord* MakeScriptClass(const char* name, const std::vector<MethodShape>& methods,
                                             Managed::ClassRecord* parent = nullptr,
                                             uint32_t flags = Managed::kTypeAttrPublic, bool generic = false)
{
    static std::map<std::string, Managed::ClassRecord*> made;
    if (auto it = made.find(name); it != made.end())
        return it->second;
    if (parent == nullptr)
        parent = EngineClass("MonoBehaviour");
    Managed::ClassBuilder<TestScriptObject> builder(kTestImage, "", name, parent, flags);
    for (const MethodShape& shape : methods)
    {
        uint16_t methodFlags = Managed::kMethodPublic;
        if (shape.isStatic)
            methodFlags = uint16_t(methodFlags | Managed::kMethodStatic);
        Managed::MethodRecord* m = Managed::Detail::AddMethod(builder.Record(), shape.name, methodFlags, nullptr);
        m->m_ParamTypes = shape.params;
        m->m_ReturnType = shape.returnType ? shape.returnType : TypeOfClass(Managed::Corlib().m_Void);
    }
    Managed::ClassRecord* klass = builder.Done();
    klass->m_IsGenericDefinition = generic;
    made.emplace(name, klass);
    return klass;
}
} // namespace ScriptTestSupport

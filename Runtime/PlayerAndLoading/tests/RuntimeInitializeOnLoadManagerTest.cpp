/*
 * Runs RuntimeInitializeOnLoadManager against a fake scripting bridge and checks which static
 * methods it calls, in what order, and what it logs. The fixture installs a find hook and an
 * invoke hook that work on a small table of class names; the invoke hook and a log callback append
 * what they see to two static lists. Tests fill the manager's tables by index (execution list to
 * method, method to class, class to assembly and namespace), call ExecuteInitializeOnLoad and
 * compare the lists. The lists outlive a fixture, so SetUp clears them first. The last test builds
 * its own manager from stored bytes and writes it back.
 */
#include "Runtime/PlayerAndLoading/RuntimeInitializeOnLoadManager.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Manager = RuntimeInitializeOnLoadManager;

// The hooks are plain functions without a context argument, so what they record has to sit in
// static storage.
std::vector<std::string>& Invoked()
{
    static std::vector<std::string> calls;
    return calls;
}
std::vector<std::string>& InitializeLogged()
{
    static std::vector<std::string> messages;
    return messages;
}
void CaptureInitializeLog(const std::string& message, const std::string&, int)
{
    InitializeLogged().push_back(message);
}

// The classes the fake bridge knows: "Game.Boot", "Boot" (global namespace) and "OrvexEngine.Setup".
const std::string kKnownClasses[] = {"Game.Boot", ".Boot", "OrvexEngine.Setup"};
// The manager that a "Clearing" method empties from inside its own run. Null means there is
// nothing to empty.
Manager* s_Running = nullptr;

void* FindClass(const char*, const char* namespaceName, const char* className)
{
    // The global namespace is the empty string, so its key keeps the leading dot: "" and "Boot"
    // give ".Boot", which differs from "Game.Boot".
    const std::string key = std::string(namespaceName) + "." + className;
    // The class handle is the address of the matching table entry, which InvokeStatic casts back
    // to a string. The table is static, so the handle stays valid; nothing writes through the cast
    // pointer.
    for (const std::string& known : kKnownClasses)
        if (known == key)
            return const_cast<std::string*>(&known);
    // Null stands for a class the bridge does not know, which is how Game.Missing ends.
    return nullptr;
}

void InvokeStatic(void* scriptingClass, const char* methodName)
{
    const std::string call = *static_cast<std::string*>(scriptingClass) + "::" + methodName;
    // Recorded before the tables are emptied, so the clearing call itself still shows up in the
    // list.
    Invoked().push_back(call);
    // An initialiser that empties the manager must not disturb the lists that are running.
    if (std::string(methodName) == "Clearing" && s_Running != nullptr)
    {
        s_Running->m_MethodExecutionOrders.clear();
        s_Running->m_ClassMethodInfos.clear();
    }
}

class RuntimeInitializeOnLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Invoked().clear();
        InitializeLogged().clear();
        SetLogCallback(&CaptureInitializeLog, true);
        const RuntimeInitializeOnLoadHooks hooks = {&FindClass, &InvokeStatic};
        SetRuntimeInitializeOnLoadHooks(&hooks);
        m_Manager = std::make_unique<Manager>(kMemBaseObject, kCreateObjectDefault);
        s_Running = m_Manager.get();
        // Classes: 0 Game.Boot, 1 Boot (global namespace), 2 OrvexEngine.Setup, 3 Game.Missing.
        m_Manager->m_AssemblyNames = {"Assembly-CSharp.dll", "OrvexEngine.dll"};
        m_Manager->m_NamespaceNames = {"Game", "", "OrvexEngine"};
        // The order of these calls sets the class indices that tests hand to AddMethod. A class
        // that a test adds later gets index 4.
        AddClass(0, 0, "Boot");
        AddClass(0, 1, "Boot");
        AddClass(1, 2, "Setup");
        // Its indices are valid and just the bridge lookup fails, which keeps an unknown class
        // apart from a bad index.
        AddClass(0, 0, "Missing");
    }
    void TearDown() override
    {
        // The manager dies with the fixture after this, so the pointer is dropped first.
        s_Running = nullptr;
        SetRuntimeInitializeOnLoadHooks(nullptr);
        SetLogCallback(nullptr, true);
    }

    void AddClass(int32_t assembly, int32_t nameSpace, const char* name)
    {
        Manager::ClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        m_Manager->m_ClassInfos.push_back(info);
    }
    // Returns the index of the new method, the value that the execution lists hold. The order
    // number is stored but does not place the method in a list.
    int32_t AddMethod(int32_t classIndex, const char* name, int32_t order)
    {
        Manager::ClassMethodInfo method;
        method.m_ClassIndex = classIndex;
        method.m_MethodName = name;
        method.m_OrderNumber = order;
        m_Manager->m_ClassMethodInfos.push_back(method);
        return int32_t(m_Manager->m_ClassMethodInfos.size() - 1);
    }

    std::unique_ptr<Manager> m_Manager;
};
} // namespace

TEST_F(RuntimeInitializeOnLoadTest, EmptyListsRunNothingAndLogNothing)
{
    // The method is in the table but in no execution list, and the table alone runs nothing.
    AddMethod(0, "Start", 0);
    Manager::ExecuteInitializeOnLoad(m_Manager.get());
    Manager::ExecuteInitializeOnLoad(nullptr); // data without the manager
    EXPECT_TRUE(Invoked().empty());
    EXPECT_TRUE(InitializeLogged().empty());
}

TEST_F(RuntimeInitializeOnLoadTest, EngineListRunsFirstInStoredOrderWhateverTheOrderNumbers)
{
    const int32_t game = AddMethod(0, "GameFirst", -100);
    const int32_t global = AddMethod(1, "Global", -50);
    const int32_t engineLate = AddMethod(2, "EngineLate", 1000);
    const int32_t engineEarly = AddMethod(2, "EngineEarly", 999);
    m_Manager->m_OrvexMethodExecutionOrders = {engineLate, engineEarly};
    // The repeated entry runs twice: two engine calls and three of these make the five expected.
    m_Manager->m_MethodExecutionOrders = {game, global, game};
    Manager::ExecuteInitializeOnLoad(m_Manager.get());
    EXPECT_EQ((std::vector<std::string>{"OrvexEngine.Setup::EngineLate", "OrvexEngine.Setup::EngineEarly",
                                        "Game.Boot::GameFirst", ".Boot::Global", "Game.Boot::GameFirst"}),
              Invoked());
    EXPECT_TRUE(InitializeLogged().empty());
}

TEST_F(RuntimeInitializeOnLoadTest, UnknownClassesAreSkippedSilentlyAndBadIndicesWithAnError)
{
    const int32_t missing = AddMethod(3, "Never", 0);
    const int32_t good = AddMethod(0, "Start", 0);
    const int32_t badClass = AddMethod(17, "Orphan", 0);
    // Becomes class 4. Its assembly index 5 is beyond the two assembly names.
    AddClass(5, 0, "BadAssembly");
    const int32_t badName = AddMethod(4, "Stray", 0);
    // Of the seven entries, the two good ones run. The missing class is silent; -1, 99 (of four
    // methods), class 17 (of five) and the bad assembly index give one error each, in list order.
    m_Manager->m_MethodExecutionOrders = {missing, -1, good, 99, badClass, badName, good};
    Manager::ExecuteInitializeOnLoad(m_Manager.get());
    EXPECT_EQ((std::vector<std::string>{"Game.Boot::Start", "Game.Boot::Start"}), Invoked());
    ASSERT_EQ(4u, InitializeLogged().size());
    EXPECT_EQ("RuntimeInitializeOnLoad method index -1 is out of range.", InitializeLogged()[0]);
    EXPECT_EQ("RuntimeInitializeOnLoad method index 99 is out of range.", InitializeLogged()[1]);
    EXPECT_EQ("RuntimeInitializeOnLoad method 'Orphan' has a class index out of range.", InitializeLogged()[2]);
    EXPECT_EQ("RuntimeInitializeOnLoad class 'BadAssembly' has a name index out of range.", InitializeLogged()[3]);
}

TEST_F(RuntimeInitializeOnLoadTest, ListsAreCopiedBeforeTheyRun)
{
    const int32_t clearing = AddMethod(0, "Clearing", 0);
    const int32_t after = AddMethod(1, "After", 0);
    m_Manager->m_MethodExecutionOrders = {clearing, after};
    Manager::ExecuteInitializeOnLoad(m_Manager.get());
    // The tables the running list reads are the manager's own: once emptied, later entries name no
    // method and are skipped.
    ASSERT_EQ(1u, Invoked().size());
    EXPECT_EQ("Game.Boot::Clearing", Invoked()[0]);
    // The copied list still reaches the second entry, but the method table is empty by then, so
    // that index is reported.
    ASSERT_EQ(1u, InitializeLogged().size());
}

TEST_F(RuntimeInitializeOnLoadTest, WithoutTheBridgeNothingRuns)
{
    m_Manager->m_MethodExecutionOrders = {AddMethod(0, "Start", 0)};
    // Taken out after the list was filled, so the absent bridge is the sole reason that nothing
    // runs.
    SetRuntimeInitializeOnLoadHooks(nullptr);
    Manager::ExecuteInitializeOnLoad(m_Manager.get());
    EXPECT_TRUE(Invoked().empty());
}

TEST_F(RuntimeInitializeOnLoadTest, StoredFormReadsAndWritesBack)
{
    for (bool bigEndian : {false, true})
    {
        StoredBytes bytes(bigEndian);
        bytes.Texts({"Assembly-CSharp.dll"}).Texts({"", "Game"}).Align();
        // One class: assembly 0, namespace 1 ("Game"), name "Boot", two methods. The single byte
        // is the engine flag, and the padding after it must be there for the next count to line
        // up.
        bytes.U32(1).U32(0).U32(1).Text("Boot").U32(2).U32(0).Byte(1).Align().Align();
        bytes.U32(2).U32(0).Text("First").U32(7).U32(0).Text("Second").U32(3).Align();
        // Two counted lists: {1} for the engine, then {0, 1} for the rest.
        bytes.U32(1).U32(1).U32(2).U32(0).U32(1).Align();
        auto manager = std::make_unique<Manager>(kMemBaseObject, kCreateObjectDefault);
        ReadStoredBytes(*manager, bytes.Get(), bigEndian);
        ASSERT_EQ(1u, manager->m_ClassInfos.size());
        EXPECT_EQ(1, manager->m_ClassInfos[0].m_NamespaceIndex);
        EXPECT_EQ("Boot", manager->m_ClassInfos[0].m_ClassName);
        EXPECT_EQ(2, manager->m_ClassInfos[0].m_NumOfMethods);
        EXPECT_TRUE(manager->m_ClassInfos[0].m_IsOrvexClass);
        ASSERT_EQ(2u, manager->m_ClassMethodInfos.size());
        EXPECT_EQ("Second", manager->m_ClassMethodInfos[1].m_MethodName);
        EXPECT_EQ(3, manager->m_ClassMethodInfos[1].m_OrderNumber);
        EXPECT_EQ((std::vector<int32_t>{1}), manager->m_OrvexMethodExecutionOrders);
        EXPECT_EQ((std::vector<int32_t>{0, 1}), manager->m_MethodExecutionOrders);
        // Compares whole byte strings, so padding and byte order must match as well as the values.
        EXPECT_EQ(bytes.Get(), WriteStoredBytes(*manager, bigEndian));

        s_Running = nullptr;
        Manager::ExecuteInitializeOnLoad(manager.get());
        // The engine list gives method 1, "Second"; the other list then gives 0 and 1, "First" and
        // "Second".
        EXPECT_EQ((std::vector<std::string>{"Game.Boot::Second", "Game.Boot::First", "Game.Boot::Second"}),
                  Invoked());
        // Without this the pass for the other byte order would see six calls.
        Invoked().clear();
    }
}

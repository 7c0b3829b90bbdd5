// The attributes the engine obeys when it adds script components: required components, the base
// class that allows one component per game object and its refusal text, and the attribute defaults.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/EngineObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using OrvexEngine::AttributeHelperEngine;

// N only makes the script classes distinct types, each with its own registration. The body is
// defined after the aliases because it refers to SingleBase and EditorBase by name.
template <int N> struct AttributeScript : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass();
};
using OneRequirement = AttributeScript<0>;
using TwoRequirements = AttributeScript<1>;
using SingleBase = AttributeScript<2>;
using SingleDerived = AttributeScript<3>;
using EditorBase = AttributeScript<4>;
using EditorDerived = AttributeScript<5>;

Managed::ObjectHeader* TypeObject(Managed::ClassRecord* klass)
{
    return Managed::ClassGetSystemType(klass);
}

template <int N> void AttributeScript<N>::RegisterManagedClass()
{
    using Managed::ClassOf;
    // Indexed by N, so the order must match the numbers in the aliases above.
    static const char* const names[] = {"OneRequirement", "TwoRequirements", "SingleBase", "SingleDerived",
                                        "EditorBase", "EditorDerived"};
    // For the two derived scripts, ClassOf on the base also registers that base, so a parent's
    // record exists before its child is built.
    Managed::ClassRecord* parent = ClassOf<OrvexEngine::MonoBehaviour>();
    if constexpr (N == 3)
        parent = ClassOf<SingleBase>();
    if constexpr (N == 5)
        parent = ClassOf<EditorBase>();
    Managed::ClassRecord* klass =
        Managed::ClassBuilder<AttributeScript>(RecordingScripts::kRecordingImage, "", names[N], parent).Done();
    Managed::ClassRecord* transform = ClassOf<OrvexEngine::Transform>();
    if constexpr (N == 0)
        Managed::ClassAddAttributeInstance(klass, OrvexEngine::RequireComponent::New(TypeObject(transform)));
    if constexpr (N == 1)
    {
        Managed::ClassAddAttributeInstance(klass, OrvexEngine::RequireComponent::New(TypeObject(transform)));
        // Leaves the first type slot empty and fills only the second, which gives the filtering
        // test a gap to skip.
        OrvexEngine::RequireComponent* second = OrvexEngine::RequireComponent::New(nullptr);
        second->m_Type1 = TypeObject(ClassOf<OrvexEngine::Camera>());
        Managed::ClassAddAttributeInstance(klass, second);
    }
    // Base and derived class are both marked, so the test can tell the most basic marked class
    // from the nearest one.
    if constexpr (N == 2 || N == 3)
        Managed::ClassAddAttributeInstance(
            klass, Managed::ObjectNewConstructed(ClassOf<OrvexEngine::DisallowMultipleComponent>()));
    // Only the base gets the attribute; the derived class can be recognised only through its
    // parent.
    if constexpr (N == 4)
        Managed::ClassAddAttributeInstance(klass,
                                           Managed::ObjectNewConstructed(ClassOf<OrvexEngine::ExecuteInEditMode>()));
}

class AttributesApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The script classes are registered before the manager and the world are set up.
        // SingleBase and EditorBase need no line of their own, because registering a derived class
        // registers its parent.
        Managed::ClassOf<OneRequirement>();
        Managed::ClassOf<TwoRequirements>();
        Managed::ClassOf<SingleDerived>();
        Managed::ClassOf<EditorDerived>();
        ScriptComponentTest::EnsureLoadedManager();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
    }
    void TearDown() override { m_World.reset(); }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
};

TEST_F(AttributesApiTest, OneRequirementRightBelowMonoBehaviourGivesThreeEntries)
{
    // With a single attribute on a class right below MonoBehaviour, the result is that attribute's
    // three slots as they stand, so the two unused ones appear as null. A caller has to expect
    // null elements.
    Managed::ArrayObject* types = AttributeHelperEngine::GetRequiredComponents(TypeObject(Managed::ClassOf<OneRequirement>()));
    ASSERT_NE(nullptr, types);
    ASSERT_EQ(3, types->m_Length);
    EXPECT_EQ(TypeObject(Managed::ClassOf<OrvexEngine::Transform>()), *types->ReferenceAt(0));
    EXPECT_EQ(nullptr, *types->ReferenceAt(1));
    EXPECT_EQ(nullptr, *types->ReferenceAt(2));
}

TEST_F(AttributesApiTest, TwoRequirementsGiveOnlyTheTypesSet)
{
    // Two attributes take the filtering path: the slots (Transform, null, null) and (null, Camera,
    // null) shrink to the two types set, in the order of the attributes.
    Managed::ArrayObject* types =
        AttributeHelperEngine::GetRequiredComponents(TypeObject(Managed::ClassOf<TwoRequirements>()));
    ASSERT_NE(nullptr, types);
    ASSERT_EQ(2, types->m_Length);
    EXPECT_EQ(TypeObject(Managed::ClassOf<OrvexEngine::Transform>()), *types->ReferenceAt(0));
    EXPECT_EQ(TypeObject(Managed::ClassOf<OrvexEngine::Camera>()), *types->ReferenceAt(1));
    // A class without requirements gives null, not an empty array.
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetRequiredComponents(TypeObject(Managed::ClassOf<SingleBase>())));
}

TEST_F(AttributesApiTest, TheMostBasicMarkedClassDisallowsASecondComponent)
{
    // Both classes are marked, yet the answer for SingleDerived is SingleBase, the marked class
    // furthest up the chain.
    EXPECT_EQ(TypeObject(Managed::ClassOf<SingleBase>()),
              AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(
                  TypeObject(Managed::ClassOf<SingleDerived>())));
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(
                           TypeObject(Managed::ClassOf<OneRequirement>())));

    GameObject& gameObject = m_World->MakeGameObject("Probe");
    // Puts the first component in place, so that the add below is the one refused.
    m_World->AddBehaviour(gameObject, Managed::ClassOf<SingleDerived>());
    std::string error;
    RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<SingleDerived>());
    // A refusal gives null and fills in the error text. Its first line names the class asked for
    // and the class already present, both SingleDerived here, and the second names the marked
    // base, which is the class the limit applies to.
    EXPECT_EQ(nullptr, AddComponentWithRequirements(gameObject, 114, Managed::ClassOf<SingleDerived>(), &error));
    EXPECT_EQ("Can't add 'SingleDerived' to Probe because a 'SingleDerived' is already added to the game object!\n"
              "A GameObject can only contain one 'SingleBase' component",
              error);
}

TEST_F(AttributesApiTest, EditorScriptIsFoundOnTheClassOrABase)
{
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeObject(Managed::ClassOf<EditorDerived>())));
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeObject(Managed::ClassOf<EditorBase>())));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeObject(Managed::ClassOf<SingleDerived>())));
    // A null type counts as no editor script and raises nothing.
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));
}

TEST(AttributeDefaults, ConstructorsSetTheirFields)
{
    EXPECT_EQ(3, OrvexEngine::MultilineAttribute::New()->lines);
    OrvexEngine::AddComponentMenu* menu = OrvexEngine::AddComponentMenu::New(Managed::StringNew("Game/Runner"));
    EXPECT_EQ(0, menu->m_Ordering);
    EXPECT_EQ("Game/Runner", Managed::StringToUTF8(menu->m_AddComponentMenu));
    EXPECT_EQ(5, OrvexEngine::AddComponentMenu::New(Managed::StringNew("x"), 5)->m_Ordering);
    // ToString gives the name of the rule and not its number.
    EXPECT_EQ("ArrayOfTypeReferencedByFirstArgument",
              Managed::StringToUTF8(OrvexEngineInternal::TypeInferenceRuleAttribute::New(
                                        OrvexEngineInternal::TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument)
                                        ->ToString()));
    EXPECT_EQ(nullptr, OrvexEngine::Security::LoadAndVerifyAssembly(nullptr));
    EXPECT_EQ(1, OrvexEngine::AttributeHelperEngine::_requireComponentArray->m_Length);
}

TEST(AttributeDefaults, DefaultValueEquality)
{
    using OrvexEngine::Internal::DefaultValueAttribute;
    // The attributes a and b hold separate string objects with the same content, so they are equal
    // only if the values are compared through their own Equals and not by pointer.
    Managed::ObjectHeader* seven = Managed::StringNew("7");
    DefaultValueAttribute* a = DefaultValueAttribute::New(seven);
    DefaultValueAttribute* b = DefaultValueAttribute::New(Managed::StringNew("7"));
    DefaultValueAttribute* none = DefaultValueAttribute::New(nullptr);
    DefaultValueAttribute* otherNone = DefaultValueAttribute::New(nullptr);
    EXPECT_TRUE(Managed::ObjectEquals(a, b));
    // Null values need their own cases: two of them are equal, and null against "7" is unequal
    // from either side without calling a method on the null value.
    EXPECT_TRUE(none->Equals(otherNone));
    EXPECT_FALSE(none->Equals(a));
    EXPECT_FALSE(a->Equals(none));
    EXPECT_FALSE(a->Equals(seven)) << "only another DefaultValueAttribute can be equal";
    // The hash comes from the value alone, so attributes with equal values also have equal hashes.
    EXPECT_EQ(Managed::ObjectGetHashCode(seven), a->GetHashCode());
    EXPECT_EQ(seven, a->get_Value());
}
} // namespace

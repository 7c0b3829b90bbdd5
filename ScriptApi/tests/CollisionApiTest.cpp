// The engine assembly's Collision and ContactPoint: registered under their names, with their fields
// where the physics layer's conversion writes them (it sees them through its own view).

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Physics3DGlue/CollisionToScript.h"
#include "ScriptApi/Collision.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
// The expectation does not end the test, so a missing field yields -1 instead of a null
// dereference, and the offset comparison then fails as well.
int32_t OffsetOf(Managed::ClassRecord* klass, const char* field)
{
    const Managed::FieldRecord* record = Managed::ClassGetFieldByName(klass, field);
    EXPECT_NE(record, nullptr) << field;
    return record != nullptr ? record->m_Offset : -1;
}

// The conversion fills these objects through plain structs, so a field moved on one side only
// would make it write into the wrong one.
TEST(CollisionApiTest, FieldsSitWhereTheConversionWritesThem)
{
    RegisterScriptApiClasses();
    Managed::ClassRecord* collision = Managed::ClassOf<OrvexEngine::Collision>();
    Managed::ClassRecord* contact = Managed::ClassOf<OrvexEngine::ContactPoint>();
    EXPECT_STREQ(collision->m_Name, "Collision");
    EXPECT_STREQ(collision->m_Namespace, "OrvexEngine");
    EXPECT_STREQ(contact->m_Name, "ContactPoint");
    // Field offsets of a class instance count from the start of the object, header included, while
    // the conversion's struct starts behind the header. The header size bridges the two.
    const int32_t header = Managed::kObjectHeaderSize;
    EXPECT_EQ(OffsetOf(collision, "m_RelativeVelocity"), header + int32_t(offsetof(ScriptingCollisionFields, relativeVelocity)));
    EXPECT_EQ(OffsetOf(collision, "m_Rigidbody"), header + int32_t(offsetof(ScriptingCollisionFields, rigidbody)));
    EXPECT_EQ(OffsetOf(collision, "m_Collider"), header + int32_t(offsetof(ScriptingCollisionFields, collider)));
    EXPECT_EQ(OffsetOf(collision, "m_Contacts"), header + int32_t(offsetof(ScriptingCollisionFields, contacts)));
    // A value: its fields count from the value's start.
    EXPECT_EQ(OffsetOf(contact, "m_Normal") - OffsetOf(contact, "m_Point"), int32_t(offsetof(ScriptingContactPoint, normal)));
    // Taking the difference to m_Point cancels whatever base the recorded offsets have, leaving
    // the distance within the value.
    EXPECT_EQ(OffsetOf(contact, "m_OtherColliderInstanceID") - OffsetOf(contact, "m_Point"),
              int32_t(offsetof(ScriptingContactPoint, otherColliderInstanceID)));
    // Contacts lie one after another in the array, so a differing element size would misplace
    // every contact after the first.
    EXPECT_EQ(Managed::ArrayElementSize(Managed::ArrayClassOf(contact)), int(sizeof(ScriptingContactPoint)));
}
} // namespace

// The engine assembly's RaycastHit: a value registered under its name with its fields where the
// physics layer's script calls write them.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "ScriptApi/RaycastHit.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <cstddef>

// Checks that the registered RaycastHit class is laid out like the native ScriptingRaycastHit, so
// that a record written by native code reads back as the script value. Field offsets are looked up
// by name and compared relative to m_Point.
TEST(RaycastHitApiTest, FieldsSitWhereTheScriptCallsWriteThem)
{
    RegisterScriptApiClasses();
    Managed::ClassRecord* klass = Managed::ClassOf<OrvexEngine::RaycastHit>();
    EXPECT_STREQ(klass->m_Name, "RaycastHit");
    EXPECT_STREQ(klass->m_Namespace, "OrvexEngine");
    // A missing field fails the expectation and yields -1 instead of being dereferenced, so the
    // later fields are still checked.
    auto offset = [klass](const char* name) {
        const Managed::FieldRecord* field = Managed::ClassGetFieldByName(klass, name);
        EXPECT_NE(field, nullptr) << name;
        return field != nullptr ? field->m_Offset : -1;
    };
    // Subtracting this offset cancels any bytes the runtime counts ahead of the first field.
    const int32_t base = offset("m_Point");
    EXPECT_EQ(offset("m_Normal") - base, int32_t(offsetof(ScriptingRaycastHit, normal)));
    EXPECT_EQ(offset("m_FaceID") - base, int32_t(offsetof(ScriptingRaycastHit, faceID)));
    EXPECT_EQ(offset("m_Distance") - base, int32_t(offsetof(ScriptingRaycastHit, distance)));
    EXPECT_EQ(offset("m_UV") - base, int32_t(offsetof(ScriptingRaycastHit, uv)));
    EXPECT_EQ(offset("m_Collider") - base, int32_t(offsetof(ScriptingRaycastHit, collider)));
    // Field offsets alone would miss trailing padding; a different stride would misplace every
    // array element after the first.
    EXPECT_EQ(Managed::ArrayElementSize(Managed::ArrayClassOf(klass)), int(sizeof(ScriptingRaycastHit)));
}

#pragma once
// The physics tests' fixture: the kit started as the class initialisation starts it (with the
// test device's failures chosen first), the manager at its index, a capture of the log, and the
// kit released again with the allocator's live count checked.

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PhysicsLogCapture
{
public:
    PhysicsLogCapture();
    ~PhysicsLogCapture();
    struct Entry
    {
        std::string message;
        int type;
    };
    static std::vector<Entry>& Entries();
    // How many entries carry exactly this text.
    static int Count(const std::string& message);
};

class PhysicsKitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the kit (InitializePhysics) and puts a new manager at index 9.
    void StartKit();
    void StopKit();
    PhysicMaterial* NewMaterial(float dynamicFriction, float staticFriction, float bounciness, int combine = 0);

    std::unique_ptr<PhysicsLogCapture> m_Log;
    PhysicsManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
    bool m_Started = false;
};

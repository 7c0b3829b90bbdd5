/*
 * Registers the engine's classes once per process, then lets a test make cameras and render
 * textures without tracking their lifetime. SetUp registers before anything is produced and resets
 * the one render manager that the tests share. The Make functions record what they produce in two
 * lists, and TearDown walks these, game objects first, then loose objects, before it resets the
 * manager again. WriteCamera and ReadCamera are the two halves of a round trip, so the bytes of
 * one camera can be read into another.
 */
#pragma once
// Shared by the camera tests: the engine's classes registered once, game objects with cameras made
// and destroyed, the window the render manager reports, and the transfer round trips of a camera.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CameraTest
{
inline void EnsureClassesRegistered()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the work, so a nested call made during registration returns at once instead of
    // registering twice.
    s_Done = true;
    ObjectRegistryStaticInitialize();
    // Another fixture in the same program may have registered the build already; the camera's
    // class being known stands for all of it.
    if (ClassInfoById(Camera::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    // the camera's transform-changed handler comes with the class callbacks
    RegisterAllClassesAndMessages();
}

inline std::vector<uint8_t> WriteCamera(Camera& camera)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    camera.TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its data in blocks of kBlockSize bytes, so byte i is in block i /
    // kBlockSize at offset i % kBlockSize. The length is final only after CompleteWriting.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The position the read reached.
inline size_t ReadCamera(Camera& camera, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy(bytes);
    // One byte more than the data, so data() is a real pointer even for empty input. The whole
    // stream is handed over as a single block, while the read range stays at bytes.size().
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    camera.TransferStreamRead(transfer);
    return transfer.EndRead();
}

// Game objects with cameras (and render textures), destroyed with the fixture; the render manager
// starts empty with a 200 x 100 window.
class CameraFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesRegistered();
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    }

    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        GetRenderManager().Reset();
    }

    Camera& MakeCamera(const char* name, float depth = 0.0f)
    {
        // Listed before the component is added, so TearDown destroys the game object even when
        // adding the camera fails.
        m_GameObjects.push_back(CreateGameObject(name, 1, 0, "Transform", nullptr));
        std::string error;
        Component* component = AddComponentChecked(*m_GameObjects.back(), Camera::kClassID, nullptr, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        Camera& camera = *static_cast<Camera*>(component);
        camera.SetDepth(depth);
        return camera;
    }

    // A camera made by the factory alone: no game object, never in the render manager.
    Camera& MakeLooseCamera()
    {
        Object* object = Object::Produce(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Objects.push_back(object);
        Camera& camera = *static_cast<Camera*>(object);
        camera.Reset();
        return camera;
    }

    RenderTexture& MakeRenderTexture(int width, int height)
    {
        // Sets the size alone; no surface is created here.
        Object* object = Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Objects.push_back(object);
        RenderTexture& texture = *static_cast<RenderTexture*>(object);
        texture.SetWidth(width);
        texture.SetHeight(height);
        return texture;
    }

    static std::vector<int32_t> IDs(const std::vector<RenderManagerCamera*>& list)
    {
        std::vector<int32_t> ids;
        // A null entry becomes 0 and is not skipped, so positions in the result match those in the
        // list.
        for (const RenderManagerCamera* camera : list)
            ids.push_back(camera != nullptr ? camera->GetInstanceID() : 0);
        return ids;
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};
} // namespace CameraTest

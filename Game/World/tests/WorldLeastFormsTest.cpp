// What the run relies on of the world's classes: the main section passes to the first live
// follower, the path runs through the main section along its local -z, a world-origin shift moves
// the listed sections, and the camera's calls are written down.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Run/CharacterController.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/SectionsManager.h"

namespace UITest
{
using WorldLeastFormsTest = UIPageTest;

TEST_F(WorldLeastFormsTest, TheMainSectionPassesToTheFirstLiveFollower)
{
    cSectionsManager* manager = Add<cSectionsManager>(Made("Sections"));
    EXPECT_EQ(Utf8(manager->m_LastSectionSetName), "");
    manager->ChangeMainSection(); // no track yet
    EXPECT_FALSE(manager->m_MainSection);

    cSection* first = Add<cSection>(Made("S0"));
    cSection* gone = Add<cSection>(Made("S1"));
    cSection* third = Add<cSection>(Made("S2"));
    first->m_NextSectionLink = ArrayOf(std::vector<cSection*>{nullptr, gone, third}, Managed::ClassOf<cSection>());
    DestroyObjectChecked(FindObjectInMemory(gone->get_gameObject()->GetInstanceID()), false);
    manager->m_MainSection = first;
    manager->ChangeMainSection();
    EXPECT_EQ(manager->m_MainSection.Get(), third) << "null and destroyed followers are skipped";
    manager->ChangeMainSection(); // a last section stays
    EXPECT_EQ(manager->m_MainSection.Get(), third);
    EXPECT_EQ(manager->m_ChangeMainSectionCalls, 3);
}

TEST_F(WorldLeastFormsTest, ThePathRunsThroughTheMainSectionAndAShiftMovesTheSections)
{
    cSectionsManager* manager = Add<cSectionsManager>(Made("Sections"));
    OrvexEngine::Vector3 position{1.0f, 2.0f, 3.0f};
    OrvexEngine::Vector3 rotation{0.0f, 45.0f, 0.0f};
    manager->GetMovementSpline(0.5f, LANE_LEFT, position, rotation);
    EXPECT_EQ(position.z, 3.0f) << "without a main section both stay";
    EXPECT_EQ(rotation.y, 45.0f);

    cSection* section = Add<cSection>(Made("S0"));
    Ref<OrvexEngine::Transform> transform = section->get_transform();
    transform->set_position({10.0f, 0.0f, 100.0f});
    transform->set_eulerAngles({0.0f, 90.0f, 0.0f}); // forward is +x
    manager->m_MainSection = section;
    manager->GetMovementSpline(0.25f, LANE_RIGHT, position, rotation);
    // A quarter of the way along -x from the section's +x end, facing -x.
    EXPECT_NEAR(position.x, 10.0f + 0.25f * cSectionsManager::kSectionLength, 1e-4f);
    EXPECT_NEAR(position.z, 100.0f, 1e-4f);
    EXPECT_NEAR(rotation.y, 270.0f, 1e-3f);

    manager->m_SectionOnScene = ArrayOf(std::vector<cSection*>{section, nullptr}, Managed::ClassOf<cSection>());
    manager->ResetWorldPosition({10.0f, 0.0f, 99.0f});
    EXPECT_NEAR(transform->get_position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(transform->get_position().z, 1.0f, 1e-4f);
}

TEST_F(WorldLeastFormsTest, TheCameraCallsAreWrittenDown)
{
    ::GameObject& object = Made("Main Camera");
    cCameraManager* camera = Add<cCameraManager>(object);
    cCameraFollow* follow = Add<cCameraFollow>(object);
    camera->SetCamera(CAMERA_CHANGE_LANE_RIGHT);
    camera->SetCamera(CAMERA_HQ_START_RUN);
    EXPECT_EQ(camera->m_LastCamera, CAMERA_HQ_START_RUN);
    EXPECT_EQ(camera->m_SetCameraCalls, 2);
    follow->m_fAirDropEndTimer = 1.5f;
    follow->ResetGame();
    EXPECT_EQ(follow->m_fAirDropEndTimer, 0.0f);
}
} // namespace UITest

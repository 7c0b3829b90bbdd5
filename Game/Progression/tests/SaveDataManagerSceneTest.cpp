// The save manager as a scene holds it: a second one (a later scene's copy) goes at once, before
// anything of it runs, and a manager that is not the instance never registers or loads.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"

#include "Game/Progression/SaveDataManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"

#include <gtest/gtest.h>

namespace
{
class SaveDataManagerSceneTest : public DailyProgressionTest
{
};

TEST_F(SaveDataManagerSceneTest, ASecondManagerIsDestroyedAtOnceAndNeverLoads)
{
    ::GameObject* object = CreateGameObject("Second Saves", 1, 0, "Transform", nullptr);
    const int32_t objectID = object->GetInstanceID();
    m_Objects.push_back(objectID);
    int32_t behaviour = 0;
    cSaveDataManager* second = GameTests::AddScriptComponent<cSaveDataManager>(*object, &behaviour);
    m_Objects.push_back(behaviour);
    EXPECT_EQ(second, nullptr) << "its object is gone before its wake returns";
    EXPECT_EQ(FindObjectInMemory(objectID), nullptr);
    EXPECT_EQ(cSaveDataManager::GetInstance(), m_Saves);
    Step(2);
    EXPECT_EQ(cSaveDataManager::GetInstance(), m_Saves);
}

TEST_F(SaveDataManagerSceneTest, AManagerThatIsNotTheInstanceStartsNothing)
{
    cSaveDataManager::m_Instance = nullptr;
    ::GameObject& object = WithScriptBehaviour<cSaveDataManager>("Other Saves");
    auto* other = object.QueryComponent<::MonoBehaviour>();
    ASSERT_NE(other, nullptr);
    auto* manager = static_cast<cSaveDataManager*>(other->GetInstance());
    ASSERT_EQ(cSaveDataManager::GetInstance(), manager);
    cSaveDataManager::m_Instance = m_Saves; // another took the place before this one's start
    Step(2);
    EXPECT_FALSE(manager->m_RegistrationComplete);
    EXPECT_FALSE(manager->m_KeysChecked);
    EXPECT_EQ(cSaveDataManager::GetInstance(), m_Saves);
}
} // namespace

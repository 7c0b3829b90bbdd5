#pragma once
// Real page groups in the run world: objects holding a cUIPageGroup and its cUIPage
// children (no clips, so pages show and hide at once), listed in the UI manager's groups and
// registered at their start (the next frame); the UI library's scripts are listed for the pages'
// images and texts.

#include "Game/Run/tests/RunTestSupport.h"

#include "Game/UI/UIPage.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Game/UI/UIPageGroup.h"

#include <vector>

namespace RunTests
{
class RunPagesTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // The pages' images and texts are the UI library's scripts.
        ScriptComponentTest::ListImages(LoadUiLibraryScripts(), {kTextComponentsAssemblyFileName});
    }

    ::GameObject& RectObject(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, active ? 1 : 0, 0, "Transform", nullptr);
        m_RunObjects.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        return *made;
    }

    cUIPageGroup* MakePageGroup(const char* name, eGroupType type, const std::vector<const char*>& pages)
    {
        ::GameObject& object = RectObject(name);
        cUIPageGroup* group = AddScript<cUIPageGroup>(object);
        group->m_GroupType = type;
        auto* list = static_cast<Managed::Array<cUIPage*>*>(
            Managed::ArrayNew(Managed::ClassOf<cUIPage>(), static_cast<int>(pages.size())));
        for (size_t i = 0; i < pages.size(); ++i)
        {
            ::GameObject& pageObject = RectObject(pages[i], &object);
            (*list)[static_cast<int>(i)] = AddScript<cUIPage>(pageObject);
            m_PageObjects.emplace_back(pages[i], &pageObject);
        }
        group->m_PageList = list;
        m_Groups.push_back(group);
        auto* groups = static_cast<Managed::Array<cUIPageGroup*>*>(
            Managed::ArrayNew(Managed::ClassOf<cUIPageGroup>(), static_cast<int>(m_Groups.size())));
        for (size_t i = 0; i < m_Groups.size(); ++i)
            (*groups)[static_cast<int>(i)] = m_Groups[i];
        m_UI->m_UIPageGroups = groups;
        return group;
    }

    ::GameObject& PageObject(const char* page)
    {
        for (auto& [name, object] : m_PageObjects)
            if (name == page)
                return *object;
        ADD_FAILURE() << "no page " << page;
        return *m_PageObjects.front().second;
    }

    bool PageVisible(const char* page) { return m_UI->IsPageVisibleOrBecomingVisible(S(page)); }

    std::vector<cUIPageGroup*> m_Groups;
    std::vector<std::pair<std::string, ::GameObject*>> m_PageObjects;
};
} // namespace RunTests

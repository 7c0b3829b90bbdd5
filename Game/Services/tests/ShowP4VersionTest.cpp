// The build label: enabled with its text set, it writes "P4-" + the P4 version + a line break +
// the build version + " SB"; without its text, or before the app front has woken, it writes nothing.

#include "Game/Services/QuilApp.h"
#include "Game/UI/tests/UITestSupport.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ShowP4VersionTest : public UITest::UIPageTest
{
protected:
    void TearDown() override
    {
        QuilApp::s_Instance = nullptr;
        if (m_AppHandle != 0)
            Managed::GCHandleFree(m_AppHandle);
        UITest::UIPageTest::TearDown();
    }

    // The app front as its version file left it (no engine object: only its facts are read).
    void UseApp(int p4, const char* build)
    {
        auto* app = static_cast<QuilApp*>(Managed::ObjectNewConstructed(Managed::ClassOf<QuilApp>()));
        m_AppHandle = Managed::GCHandleNew(app);
        app->m_P4Version = p4;
        app->m_BuildVersion = Managed::StringNew(build);
        QuilApp::s_Instance = app;
    }

    static std::string Shown(OrvexEngine::UI::Text* text) { return Managed::StringToUTF8(text->get_text()); }

    Managed::GCHandle m_AppHandle = 0;
};

TEST_F(ShowP4VersionTest, EnablingTheLabelWritesTheVersions)
{
    OrvexEngine::UI::Text* text = Add<OrvexEngine::UI::Text>(Made("Label text", m_Canvas));
    text->set_text(Managed::StringNew("before"));
    cShowP4Version* label = Add<cShowP4Version>(Made("Label"));

    // No app front yet, then no text: nothing is written.
    label->m_Text = text;
    label->OnEnable();
    EXPECT_EQ(Shown(text), "before");
    UseApp(100, "1.2.3.4");
    label->m_Text = nullptr;
    label->OnEnable();
    EXPECT_EQ(Shown(text), "before");

    label->m_Text = text;
    label->OnEnable();
    EXPECT_EQ(Shown(text), "P4-100\n1.2.3.4 SB");
}
} // namespace

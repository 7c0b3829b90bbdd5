/*
 * Builds a small page hierarchy for each test, moves it through frames and gathers what its events
 * report. SetUp creates the world, registers the classes and calls the scripts need, and makes two
 * clips that the animated pages share; the Make helpers then add groups and pages through Made,
 * which records each object for TearDown. Event handlers write to one process-wide list, so a test
 * can compare the order of events from several sources. Because that list and the game classes'
 * statics outlive a test, SetUp clears them before anything is built.
 */
#pragma once
// The page framework tests' world: a UI built in code (a canvas root, group objects below it,
// page objects below their groups, each page a rect with an optional legacy Animation holding
// code-made "PageIn"/"PageOut" clips) in the UI tests' recording world, stepped frame by frame on
// the frame driver's fixed clock (0.02 s), with the legacy animations advanced after the scripts'
// Update as the player loop does. Logged errors are captured.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameInit.h"
#include "Game/UI/UICameraManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UIPageGroup.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/AnimationData/Animation.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace UITest
{
using OrvexEngine::Ref;

inline Managed::StringObject* Str(const char* text)
{
    return Managed::StringNew(text);
}
inline std::string Utf8(const Managed::StringObject* text)
{
    // A null string becomes "<null>", so an expectation can tell it from an empty one.
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

template <typename T>
Managed::Array<T*>* ArrayOf(const std::vector<T*>& items, Managed::ClassRecord* elementClass)
{
    // The element class is passed separately and must match T, because the cast is unchecked. An
    // empty vector gives an array of length 0, not a null one.
    auto* array = static_cast<Managed::Array<T*>*>(Managed::ArrayNew(elementClass, static_cast<int>(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        (*array)[static_cast<int>(i)] = items[i];
    return array;
}
inline Managed::Array<Managed::StringObject*>* Names(const std::vector<const char*>& names)
{
    std::vector<Managed::StringObject*> strings;
    for (const char* name : names)
        strings.push_back(Str(name));
    return ArrayOf(strings, Managed::Corlib().m_String);
}

// What the static page events and a group's or page's scene events heard, in order.
inline std::vector<std::string>& Heard()
{
    // As a static inside an inline function, this is one list for the whole program, even when
    // several test sources include the header.
    static std::vector<std::string> heard;
    return heard;
}

// Listens to the static page events and, through runtime listeners, to scene events.
struct UIEventProbe : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label = nullptr;

    void Heard0() { Heard().push_back(Utf8(m_Label)); }
    // The static handlers ignore their first parameter, the delegate's target. A page name of
    // "Home" is recorded as "EnterAction Home"; the prefix tells apart the four events that carry
    // the same name.
    static void EnterAction(Managed::ObjectHeader*, Managed::StringObject* name) { Heard().push_back("EnterAction " + Utf8(name)); }
    static void ExitAction(Managed::ObjectHeader*, Managed::StringObject* name) { Heard().push_back("ExitAction " + Utf8(name)); }
    static void Show(Managed::ObjectHeader*, Managed::StringObject* name) { Heard().push_back("Show " + Utf8(name)); }
    static void Hide(Managed::ObjectHeader*, Managed::StringObject* name) { Heard().push_back("Hide " + Utf8(name)); }

    // Heard0 is registered because ListenTo looks it up by that string, so a rename must change
    // both places. The static handlers are bound as function pointers and need no entry.
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<UIEventProbe>(kGameAssemblyFileName, "", "UIEventProbe", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Label", &UIEventProbe::m_Label, kFieldPrivate)
            .Method<&UIEventProbe::Heard0>("Heard0")
            .Done();
    }
};

class UIPageTest : public ::testing::Test
{
protected:
    // Not a whole number of 0.02 s frames: twelve steps cover 0.24 s and the thirteenth passes the
    // end at 0.26 s.
    static constexpr float kClipLength = 0.25f;
    static constexpr float kSlide = 300.0f;

    void SetUp() override
    {
        m_Ui = std::make_unique<UiEventTest::UiWorld>();
        RegisterGameClasses();
        Managed::ClassOf<UIEventProbe>();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        RegisterAnimationInternalCalls();
        RegisterCoroutineInternalCalls();
        ResetStatics();
        Heard().clear();
        m_Log = std::make_unique<RecordingScripts::LogCapture>();
        // The clips must exist before any animated object, since Made reads their instance IDs.
        // They slide in opposite directions, x to 300 or to -300, so a page's position shows which
        // one played.
        m_In = MakeClip("PageIn", {0.0f, 0.0f, 0.0f}, {kSlide, 0.0f, 0.0f});
        m_Out = MakeClip("PageOut", {0.0f, 0.0f, 0.0f}, {-kSlide, 0.0f, 0.0f});
        m_Canvas = &Made("Canvas");
    }

    void TearDown() override
    {
        // Walks backwards so that children, made after their parents, go first. Looking each
        // object up by ID skips those already destroyed, where a stored pointer would dangle.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        m_Ui.reset();
        // The clips go after the objects whose Animation lists refer to them.
        DestroySingleObject(m_In);
        DestroySingleObject(m_Out);
        m_Log.reset();
        ResetStatics();
    }

    // Runs at both ends of a test: before, so no earlier singleton or listener leaks in, and
    // after, so no static keeps pointing at a destroyed object. Another static that tests can
    // change belongs here too.
    static void ResetStatics()
    {
        cUIManager::m_Instance = nullptr;
        cUICameraManager::m_Instance = nullptr;
        cGameInit::m_Instance = nullptr;
        cGameInit::m_fLoadingProgress = 0.0f;
        cUIPage::OnPageEnterAction.Clear();
        cUIPage::OnPageExitAction.Clear();
        cUIPage::OnPageShow.Clear();
        cUIPage::OnPageHide.Clear();
        cUIPage::OnPageClosedViaBackButton.Clear();
    }

    // One frame: the scripts' frame (Update, then the coroutines), then the legacy animations.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Scripts run first, so a clip started during this call is already playing when the
            // animations advance in the same frame.
            m_Ui->World().Driver().RunFrame();
            Animation::UpdateAnimationModule();
        }
    }

    ::GameObject& Made(const char* name, ::GameObject* parent = nullptr, bool animated = false)
    {
        ::GameObject* made = animated ? CreateGameObject(name, 1, 0, "RectTransform", "Animation", nullptr)
                                      : CreateGameObject(name, 1, 0, "RectTransform", nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        if (animated)
        {
            ::Animation* animation = made->QueryComponent<::Animation>();
            // With automatic play off, a page stays still until code plays one of its clips.
            animation->m_PlayAutomatically = false;
            animation->m_Animations.push_back(PPtr<AnimationClip>(m_In->GetInstanceID()));
            animation->m_Animations.push_back(PPtr<AnimationClip>(m_Out->GetInstanceID()));
        }
        return *made;
    }

    // A legacy clip sliding the object's local position from `from` to `to` in kClipLength.
    static AnimationClip* MakeClip(const char* name, Vector3f from, Vector3f to)
    {
        auto* clip = static_cast<AnimationClip*>(
            ::Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(name);
        // The Animation component plays only clips marked as legacy.
        clip->m_Legacy = true;
        Vector3Curve slide;
        slide.path = "";
        slide.curve.AddKey(KeyframeVec3(0.0f, from));
        slide.curve.AddKey(KeyframeVec3(kClipLength, to));
        clip->m_PositionCurves.push_back(slide);
        // Comes last, once the curve is in place, because the clip is filled by code and not by
        // loading.
        clip->AfterLoad(0);
        return clip;
    }

    template <typename T> T* Add(::GameObject& gameObject) { return m_Ui->Add<T>(gameObject); }

    cUIManager* MakeManager(const char* defaultPage = "")
    {
        ::GameObject& object = Made("UI");
        cUIManager* manager = Add<cUIManager>(object);
        // Written after Add returns, so code that runs while the component is being added cannot
        // see it; it is set before the test's next Frame call.
        manager->m_DefaultPage = Str(defaultPage);
        return manager;
    }

    // A group object under the canvas holding one page object per name (animated: each page has
    // the two clips and the group names them).
    cUIPageGroup* MakeGroup(const char* name, eGroupType type, const std::vector<const char*>& pages,
                            bool animated = false)
    {
        ::GameObject& object = Made(name, m_Canvas);
        cUIPageGroup* group = Add<cUIPageGroup>(object);
        group->m_GroupType = type;
        std::vector<cUIPage*> made;
        for (const char* page : pages)
            made.push_back(MakePage(page, object, animated));
        // Keeps the order of `pages`, so index 0 is the first name given.
        group->m_PageList = ArrayOf(made, Managed::ClassOf<cUIPage>());
        if (animated)
        {
            // These must equal the names given to MakeClip in SetUp. Without animation both fields
            // stay as Add left them.
            group->m_AnimateInName = Str("PageIn");
            group->m_AnimateOutName = Str("PageOut");
        }
        return group;
    }

    // Does not enter the page in a group's m_PageList; MakeGroup does that for the pages it makes.
    cUIPage* MakePage(const char* name, ::GameObject& parent, bool animated)
    {
        ::GameObject& object = Made(name, &parent, animated);
        cUIPage* page = Add<cUIPage>(object);
        return page;
    }

    // The names of the active groups, bottom first.
    static std::vector<std::string> ActiveGroups(cUIManager* manager)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < manager->m_ActivePageGroup->m_Size; ++i)
        {
            // The call returns the address of the list's slot, not the element, hence the pointer
            // to a pointer and the dereference.
            cUIPageGroup* group =
                *static_cast<cUIPageGroup**>(Managed::ListElementAddress(manager->m_ActivePageGroup, i));
            names.push_back(Utf8(group->get_gameObject()->get_name()));
        }
        return names;
    }

    static std::vector<std::string> Errors() { return RecordingScripts::LogCapture::Messages(kLogTypeError); }

    // A runtime listener on a scene event: writes `label` when raised.
    void ListenTo(OrvexEngine::Events::OrvexEvent* event, const char* label)
    {
        // Each call adds its own probe to the canvas, so listeners with different labels do not
        // overwrite one another.
        UIEventProbe* probe = Add<UIEventProbe>(*m_Canvas);
        probe->m_Label = Str(label);
        const Managed::MethodRecord* method = OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<UIEventProbe>(), "Heard0");
        event->AddCall(OrvexEngine::Events::InvokableCall::New(probe, method));
    }
    static void ListenToStaticEvents()
    {
        // The target is null because the handlers are static. ResetStatics drops these listeners,
        // so each test that wants them must call this itself.
        cUIPage::OnPageEnterAction.Add(nullptr, &UIEventProbe::EnterAction);
        cUIPage::OnPageExitAction.Add(nullptr, &UIEventProbe::ExitAction);
        cUIPage::OnPageShow.Add(nullptr, &UIEventProbe::Show);
        cUIPage::OnPageHide.Add(nullptr, &UIEventProbe::Hide);
    }

    // Goes from the script-side wrapper to the engine's own object through the cached pointer, so
    // the component must still be alive.
    static ::GameObject& NativeObject(OrvexEngine::Component* component)
    {
        return *static_cast<::Component*>(static_cast<Managed::WrapperObject*>(component)->m_CachedPtr)->GetGameObjectPtr();
    }
    // Reads the object's own flag, not its state in the hierarchy: an active page under an
    // inactive group still gives true.
    static bool ObjectActive(OrvexEngine::Component* component) { return component->get_gameObject()->get_activeSelf(); }

    std::unique_ptr<UiEventTest::UiWorld> m_Ui;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    AnimationClip* m_In = nullptr;
    AnimationClip* m_Out = nullptr;
    ::GameObject* m_Canvas = nullptr;
    // Instance IDs in creation order, which TearDown relies on.
    std::vector<int32_t> m_Made;
};
} // namespace UITest

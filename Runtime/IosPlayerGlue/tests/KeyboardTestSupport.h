#pragma once
// A clean keyboard per test: no delegate, a fresh system keyboard and run loop, a 320 x 480 main
// screen and a main view of that size for the input to go on.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/SystemKeyboard.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

class KeyboardTest : public GlueTest
{
protected:
    void SetUp() override
    {
        GlueTest::SetUp();
        KeyboardDelegate::DestroyInstanceForTesting();
        Foundation::RunLoop::Main().Reset();
        UIKit::SystemKeyboard::Shared().Reset();
        UIKit::Screen::Reset();
        UIKit::Screen::Main()->SetSize(320.0f, 480.0f, 2.0f);
        MainViewSlot() = new UIKit::View(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f));
        SetKeyboardMainViewProvider([] { return MainViewSlot(); });
    }

    void TearDown() override
    {
        KeyboardDelegate::DestroyInstanceForTesting();
        SetKeyboardMainViewProvider(nullptr);
        delete MainViewSlot();
        MainViewSlot() = nullptr;
        UIKit::SystemKeyboard::Shared().Reset();
        Foundation::RunLoop::Main().Reset();
        UIKit::Screen::Reset();
        GlueTest::TearDown();
    }

    static UIKit::View*& MainViewSlot()
    {
        static UIKit::View* view = nullptr;
        return view;
    }
    static UIKit::View& MainView() { return *MainViewSlot(); }

    // Runs the main queue until the queued input and the keyboard are up.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            Foundation::RunLoop::Main().RunOnce();
    }

    static KeyboardDelegate& Keyboard() { return *KeyboardDelegate::ExistingInstance(); }

    static void ShowOneLine(const char* text, int type = 0)
    {
        KeyboardShow(type, false, false, false, false, text, "type here");
        Settle();
    }
};

/*
 * Checks that a bundle holds a given .nib file or folder and answers with one new view the size of
 * the main screen. The file is never opened, only looked up.
 */
#include "Platform/UIKit/InterfaceFile.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Screen.h"

#include <sys/stat.h>

namespace UIKit
{
InterfaceView::InterfaceView(const Rect& frame, const char* fileName) : View(frame), m_FileName(fileName) {}

ObjectClass& InterfaceView::StaticClass()
{
    static ObjectClass* s_Class = new ObjectClass("InterfaceView", &View::StaticClass());
    return *s_Class;
}

ObjectClass& InterfaceView::GetClass() const
{
    return StaticClass();
}

std::vector<View*> LoadInterfaceFile(const Foundation::Bundle& bundle, const char* name, const void*,
                                     const void*)
{
    std::vector<View*> objects;
    if (name == nullptr || name[0] == '\0')
    {
        Foundation::SystemLog("LoadInterfaceFile: no interface file name given\n");
        return objects;
    }
    // With bundle path "/app" and name "Launch" the path tested is "/app/Launch.nib"; a bundle
    // path that already ends in a slash gets no second one.
    std::string path = bundle.Path();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    path += ".nib";
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
    {
        Foundation::SystemLog("LoadInterfaceFile: could not load the interface file named %s in bundle %s\n",
                              name, bundle.Path().c_str());
        return objects;
    }
    Screen* screen = Screen::Main();
    // Without a main screen the view is still made, with a zero frame, so a file that is present
    // gives one object either way.
    objects.push_back(
        new InterfaceView(screen != nullptr ? screen->Bounds() : MakeRect(0.0f, 0.0f, 0.0f, 0.0f), name));
    return objects;
}
} // namespace UIKit

#pragma once
// Loading an interface file (a launch screen) from a bundle. Its contents are not read: a
// present file (or folder) "<name>.nib" in the bundle folder gives one top-level view
// covering the main screen, named after the file. Main thread.

#include "Platform/UIKit/View.h"

#include <string>
#include <vector>

namespace Foundation
{
class Bundle;
}

namespace UIKit
{
// The top-level view of a loaded interface file.
class InterfaceView : public View
{
public:
    InterfaceView(const Rect& frame, const char* fileName);

    static ObjectClass& StaticClass();
    ObjectClass& GetClass() const override;

    // The name the file was loaded by.
    const std::string& FileName() const { return m_FileName; }

private:
    std::string m_FileName;
};

// The top-level objects of the interface file of that name, owned by the caller. Owner and
// options are accepted for the platform's form and not used. Empty, with a line in the system
// log, when the bundle has no such file or the name is null or empty.
std::vector<View*> LoadInterfaceFile(const Foundation::Bundle& bundle, const char* name,
                                     const void* owner = nullptr, const void* options = nullptr);
} // namespace UIKit

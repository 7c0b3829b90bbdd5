#pragma once
// The user's folders, all under one root: Documents, Library, Library/Caches and
// Library/Application Support. The root
// defaults to "$HOME/.local/share/Orvex/Container" (or "$XDG_DATA_HOME/Orvex/Container"); the
// player sets its own. Folders are made when first asked for. Main thread.

#include <string>

namespace Foundation
{
enum class UserFolder
{
    kDocuments,
    kLibrary,
    kCaches,
    kApplicationSupport, // "Library/Application Support"
};

// Sets the root (made with its parents when needed on the next query).
void SetUserFoldersRoot(const std::string& root);
// Documents in a folder of its own in place of "<root>/Documents" (the player's output folder);
// empty puts "<root>/Documents" back.
void SetUserDocumentsFolder(const std::string& folder);
const std::string& GetUserFoldersRoot();
// The folder's path (no trailing '/'); empty when it cannot be made.
std::string GetUserFolderPath(UserFolder folder);
// The folder's path, not made (the search-path answer; the caller creates what it needs).
std::string GetUserFolderLocation(UserFolder folder);
} // namespace Foundation

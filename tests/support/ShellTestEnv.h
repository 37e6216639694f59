#pragma once
// Helpers of the shell tests. They run in the program's private session (the trash library reads
// its folders once), so no test sees or changes the user's own home, trash or settings.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/shell/ShellFolder.h"
#include "platform/core/shell/ShellServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSession.h"

namespace ql::test {

// The test program's private session (tests/support/TestSession.h), which its main set up.
inline std::filesystem::path SessionRoot() { return SessionFolder(); }

inline std::filesystem::path HomeDir() { return SessionRoot() / "home"; }

// While it lives, the desktop's shared data folders are only `only`: a test of Send To entries
// sees its own, not those a file manager installed on the machine.
class OnlyDataDirs {
public:
    explicit OnlyDataDirs(const std::filesystem::path& only)
        : had_(std::getenv("XDG_DATA_DIRS") != nullptr), saved_(had_ ? std::getenv("XDG_DATA_DIRS") : "")
    {
        setenv("XDG_DATA_DIRS", only.c_str(), 1);
    }
    ~OnlyDataDirs()
    {
        if (had_)
            setenv("XDG_DATA_DIRS", saved_.c_str(), 1);
        else
            unsetenv("XDG_DATA_DIRS");
    }
    OnlyDataDirs(const OnlyDataDirs&) = delete;
    OnlyDataDirs& operator=(const OnlyDataDirs&) = delete;

private:
    bool had_;
    std::string saved_;
};

// Gets the desktop folder and frees it at the end.
inline com::ComPtr<shell::IShellFolder> Desktop()
{
    com::ComPtr<shell::IShellFolder> desktop;
    shell::SHGetDesktopFolder(desktop.put());
    return desktop;
}

inline com::ComPtr<shell::IShellFolder> FolderOf(const std::string& path)
{
    auto list = shell::PathToAbsoluteIdList(path);
    com::ComPtr<shell::IShellFolder> folder;
    if (list)
        Desktop()->BindToObject(*list, shell::IShellFolder::IID_, folder.putVoid());
    return folder;
}

inline std::string DisplayName(shell::IShellFolder* folder, const shell::ItemIdList& item, com::DWORD flags)
{
    shell::STRRET name;
    if (com::FAILED(folder->GetDisplayNameOf(item, flags, &name)))
        return "<failed>";
    return name.cStr;
}

// The delete confirmations with scripted answers; each question's paths are kept.
class FakeShellConfirm : public shell::ShellConfirm {
public:
    bool trashAnswer = true;
    bool permanentAnswer = false;
    std::vector<std::vector<std::string>> trashAsked, permanentAsked;
    bool ConfirmMoveToTrash(const std::vector<std::string>& paths) override
    {
        trashAsked.push_back(paths);
        return trashAnswer;
    }
    bool ConfirmPermanentDelete(const std::vector<std::string>& paths) override
    {
        permanentAsked.push_back(paths);
        return permanentAnswer;
    }
};

}  // namespace ql::test

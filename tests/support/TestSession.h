#pragma once
// The private desktop session every test program runs in. Its main calls PrivateSession() before
// anything reads the environment: HOME and the XDG data, config and cache folders point at one
// private folder, and the system data folders (XDG_DATA_DIRS) are a folder of links to just the
// read-only system data the toolkit needs (icons, themes, MIME types, settings schemas); TMPDIR is
// a short folder of the session's, as the sockets of what the tests start lie below it. So no
// test sees or changes the user's own files, nor what the machine's other programs installed (a
// file manager's Send To entries, say). A run whose environment already names a session (a test
// that started a test program with its own) keeps it.
#include <filesystem>
#include <memory>

#include "tests/support/TempDir.h"

namespace ql::test {

// Sets the session up and gives its folder (removed when the result goes), or nullptr when the
// environment already names one.
std::unique_ptr<TempDir> PrivateSession();

// The session's root folder (QUILLORY_TEST_SESSION_ROOT); it holds home/, data/, config/ and cache/.
std::filesystem::path SessionFolder();

}  // namespace ql::test

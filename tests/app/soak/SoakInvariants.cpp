// What the soak checks after its steps: what was typed and shown as saved is on disk, what was
// saved stays, the tree pair is whole, the program runs, and it writes nothing outside its own
// folders.
#include "app/collection/PageId.h"
#include "platform/core/SafeFile.h"
#include "tests/app/soak/SoakRun.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>

namespace ql::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

FileStamps Stamps(const fs::path& root)
{
    FileStamps stamps;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // The data and cache folders hold the program's own (its web views' data, named after it),
        // and the cache the compiled shaders of the graphics library the views draw with, as for
        // every program: none of it is a user's data.
        const fs::path name = it->path().filename(), parent = it->path().parent_path().filename();
        if ((name == "quillory" && (parent == "data" || parent == "cache")) ||
            (name == "mesa_shader_cache" && parent == "cache")) {
            it.disable_recursion_pending();
            continue;
        }
        // A folder's time changes with what was made in it and removed again: only files' count.
        std::error_code e;
        const bool file = !it->is_directory(e);
        stamps[it->path().string()] = {file ? it->file_size(e) : 0,
                                       file ? it->last_write_time(e) : fs::file_time_type{}};
    }
    return stamps;
}

// What was typed is on disk once `moment` has passed. While the disk fails it cannot be: the
// user must be told, by a box or, at an exit, in the log; what was typed may go with it then.
void SoakRun::CheckTyped(const std::string& moment)
{
    if (!disk_.empty() && !typed_.empty()) {
        if (pid_ > 0)
            AnswerFailureBox("the save at " + moment);
        else if (ProgramLog().find(kSavingFailedText) == std::string::npos)
            Fail("the save at " + moment + " failed, and the log does not say so");
        typed_.clear();
        return;
    }
    WaitUntil(
        [&] {
            const auto found = PagesText();
            return std::all_of(typed_.begin(), typed_.end(), [&](const auto& m) { return found.count(m) > 0; });
        },
        pid_ > 0 ? 3s : 0s);
    const auto found = PagesText();
    for (const std::string& marker : typed_)
        if (!found.count(marker))
            Fail("\"" + marker + "\" was typed, but not saved at " + moment);
    stored_.insert(typed_.begin(), typed_.end());
    typed_.clear();
}

// What was saved (a clip, typed text) stays until its node is deleted.
void SoakRun::CheckKept()
{
    const auto found = PagesText();
    for (const std::string& marker : stored_)
        if (!found.count(marker))
            Fail(marker + " was saved, then lost");
}

// The program writes its own folders only: in the session's home and XDG folders nothing is new
// or changed, and in its config folder nothing but its own.
void SoakRun::CheckNothingWrittenOutside()
{
    for (const auto& [path, stamp] : Stamps(SessionFolder())) {
        const auto before = session_.find(path);
        if (before == session_.end() || before->second != stamp)
            Fail("the program wrote " + path + (before == session_.end() ? " (new)" : " (changed)"));
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(program_.ConfigDir(), ec))
        if (entry.path().filename() != "quillory")
            Fail("the program wrote " + entry.path().string());
}

void SoakRun::CheckRunning()
{
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        Fail("the program ended by itself (status " + std::to_string(status) + ")");
        pid_ = 0;
    }
}

// Read while the program is not running: one id per node, and a page for every id.
void SoakRun::CheckTreePair()
{
    const std::string dir = program_.dir().dir() + "Collection/";
    const auto frame = Lines(ReadFileBytes(dir + "tvframe").value_or(""));
    const auto ids = Lines(ReadFileBytes(dir + "tvdata").value_or(""));
    if (frame.size() != ids.size())
        Fail("tvframe has " + std::to_string(frame.size()) + " nodes, tvdata " + std::to_string(ids.size()) + " ids");
    for (const std::string& id : ids) {
        std::error_code ec;
        if (!fs::is_regular_file(PageFileName(dir, id), ec))
            Fail("the tree names page " + id + ", which is not there");
    }
}

// The markers in each of the collection's pages: clips ('x'), typed text ('t') and titles.
std::map<std::string, std::set<std::string>> SoakRun::MarkersByPage() const
{
    std::map<std::string, std::set<std::string>> pages;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(program_.dir().path() / "Collection", ec)) {
        if (entry.path().extension() != ".html")
            continue;
        const std::string text = ReadFileBytes(entry.path().string()).value_or("");
        auto& found = pages[entry.path().string()];
        for (std::size_t at = text.find("soak"); at != std::string::npos; at = text.find("soak", at + 1)) {
            std::size_t end = at + 4;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end]))))
                ++end;
            found.insert(text.substr(at, end - at));
        }
    }
    return pages;
}

std::set<std::string> SoakRun::PagesText() const
{
    std::set<std::string> found;
    for (const auto& [page, markers] : MarkersByPage())
        found.insert(markers.begin(), markers.end());
    return found;
}

// While the program runs: a node titled `title` whose page is there (the tree pair is replaced
// file by file, so a look between the two may not match yet).
bool SoakRun::NodeWithPage(const std::string& title) const
{
    const std::string dir = program_.dir().dir() + "Collection/";
    const auto frame = Lines(ReadFileBytes(dir + "tvframe").value_or(""));
    const auto ids = Lines(ReadFileBytes(dir + "tvdata").value_or(""));
    for (std::size_t i = 0; i < frame.size() && frame.size() == ids.size(); ++i) {
        std::error_code ec;
        if (frame[i].substr(frame[i].find_first_not_of("\t ")) == title)
            return fs::is_regular_file(PageFileName(dir, ids[i]), ec);
    }
    return false;
}

int SoakRun::TopLevelNodes() const
{
    const auto frame = Lines(program_.dir().read("Collection/tvframe"));
    return static_cast<int>(
        std::count_if(frame.begin(), frame.end(), [](const std::string& l) { return l[0] != '\t' && l[0] != ' '; }));
}

// What the program's last start wrote to stderr.
std::string SoakRun::ProgramLog() const { return programRun_ > 0 ? program_.Stderr(programRun_) : std::string(); }

}  // namespace ql::test

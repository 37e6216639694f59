/*
 * Turns a node's caption into a page id that names its page file, and checks ids read back from
 * disk. MakeNodeFileName cleans and cuts the caption, then adds a date and then a number until
 * taken() finds an id that is valid, held by no other node of the tree and without a page file on
 * disk.
 */
#include "app/collection/PageId.h"

#include "app/collection/TextUtil.h"

#include <sys/stat.h>

namespace ql {

namespace {

// lstat is used, so a dangling symbolic link still counts as an existing page file.
bool pathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool taken(const std::string& id, const TreeNode& node, const std::string& collectionDir)
{
    return !IsValidPageId(id) || node.Tree().UsesPageId(id, &node) || pathExists(PageFileName(collectionDir, id));
}

// Cut to kPageIdMaxChars characters first, then to kPageIdMaxBytes bytes.
std::string cut(std::string_view text) { return Utf8CutBytes(Utf8Left(text, kPageIdMaxChars), kPageIdMaxBytes); }

}  // namespace

bool IsValidPageId(std::string_view id)
{
    if (id.empty() || id == "." || id == ".." || id == kImagesFolderName)
        return false;
    if (id.size() > kPageIdLimitBytes)
        return false;
    for (char c : id)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string CleanPageIdText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        if (kPageIdRemovedChars.find(c) != std::string_view::npos)
            continue;
        out += c;
    }
    return out;
}

std::string PageFileName(const std::string& collectionDir, const std::string& pageId)
{
    return collectionDir + pageId + ".html";
}

std::string MakeNodeFileName(const TreeNode& node, const std::string& collectionDir, const std::string& shortDate)
{
    std::string t = CleanPageIdText(TrimControls(node.Text()));
    if (t.empty() || taken(t, node, collectionDir))
        t += Enclose("(", ReplaceAll(shortDate, "/", "-"), ")");
    // Cleaned again because the date may hold removed characters; the cut leaves ten bytes below
    // the limit for the number suffix.
    t = cut(CleanPageIdText(t));
    const std::string base = t;
    // The number goes after the cut base, e.g. "Notes(d)" taken gives "Notes(d)2", then
    // "Notes(d)3".
    for (unsigned long n = 2; taken(t, node, collectionDir); ++n)
        t = base + std::to_string(n);
    return t;
}

}  // namespace ql

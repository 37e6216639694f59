/*
 * Answers questions about file kinds through GIO: a content type guessed from a name alone (the
 * file's contents are never read), that type's description, and the theme icon names for an
 * item-id list. Links are resolved to their target with std::filesystem before guessing, and stat
 * decides whether something is a folder. Virtual places (the desktop, Home, Computer, the
 * file-system root, volumes) get fixed icon names.
 */
#include "platform/core/shell/ShellFileInfo.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/core/shell/ShellFolder.h"
#include "platform/core/shell/ShellItems.h"

namespace ql::shell {

std::string ContentTypeOf(const std::string& name, bool folder)
{
    if (folder)
        return "inode/directory";
    gboolean uncertain = FALSE;
    // The guess uses only the name: no data is passed, and the uncertainty flag is not used.
    gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
    std::string out = type ? type : "";
    g_free(type);
    // The content type is turned into a MIME type when GIO can do so; otherwise the content type
    // itself is kept.
    gchar* mime = g_content_type_get_mime_type(out.c_str());
    if (mime) {
        out = mime;
        g_free(mime);
    }
    // Falls back both when the guess gave nothing and when the MIME lookup gave an empty result.
    return out.empty() ? "application/octet-stream" : out;
}

std::string ContentTypeDescription(const std::string& contentType)
{
    gchar* type = g_content_type_from_mime_type(contentType.c_str());
    // If the MIME type cannot be mapped back to a content type, the given text is used as one
    // directly.
    gchar* text = g_content_type_get_description(type ? type : contentType.c_str());
    std::string out = text ? text : "";
    g_free(text);
    g_free(type);
    return out;
}

namespace {

// What a link points at (the path itself for anything else, or a broken link).
std::string LinkTargetOrSelf(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        // canonical resolves every link in the chain. A broken link makes it fail, and then the
        // path itself is returned.
        std::filesystem::path target = std::filesystem::canonical(path, ec);
        if (!ec)
            return target.string();
    }
    return path;
}

}  // namespace

std::string TypeNameOf(const std::string& path)
{
    std::string target = LinkTargetOrSelf(path);
    struct stat st {};
    // stat follows links, so a link to a folder is typed as a folder.
    bool folder = ::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return ContentTypeDescription(ContentTypeOf(target, folder));
}

std::vector<std::string> IconNamesOf(const ItemIdList& absolute, bool open)
{
    // An empty list is the desktop itself.
    if (absolute.IsEmpty())
        return {"user-desktop", "folder"};
    auto last = ShellItem::Decode(absolute.ItemData(absolute.ItemCount() - 1));
    if (!last)
        return {};
    // Home and Computer get their own icons only as direct children of the desktop.
    if (absolute.ItemCount() == 1) {
        if (last->kind == ItemKind::Home)
            return {"user-home", "folder"};
        if (last->kind == ItemKind::Computer)
            return {"computer", "drive-harddisk"};
    }
    if (last->kind == ItemKind::FileSystemRoot)
        return {"drive-harddisk", "folder"};
    if (last->kind == ItemKind::Volume)
        return {"drive-removable-media", "drive-harddisk", "folder"};
    std::string path = SHGetPathFromIDList(&absolute);
    if (path.empty())
        return {};
    struct stat st {};
    // If the path no longer exists, the folder flag stored in the item decides.
    bool folder = ::stat(path.c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : last->folder;
    if (folder)
        return open ? std::vector<std::string>{"folder-open", "folder"} : std::vector<std::string>{"folder"};
    // A link shows its target's picture: the kind is guessed from the target's name.
    path = LinkTargetOrSelf(path);
    std::vector<std::string> names;
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    if (type) {
        if (GIcon* icon = g_content_type_get_icon(type)) {
            if (G_IS_THEMED_ICON(icon))
                for (const gchar* const* n = g_themed_icon_get_names(G_THEMED_ICON(icon)); n && *n; ++n)
                    names.emplace_back(*n);
            g_object_unref(icon);
        }
        g_free(type);
    }
    // Files always end with the two generic names, so a theme lacking the specific icons still has
    // a fallback.
    names.emplace_back("text-x-generic");
    names.emplace_back("application-x-generic");
    return names;
}

}  // namespace ql::shell

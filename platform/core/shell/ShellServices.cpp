/*
 * Holds the process-wide set of desktop ports plus shared helpers for the right-button drop menu
 * and the two clipboard text formats. SetShellServices copies the four port pointers into one
 * function-local ShellServices, which GetShellServices and ChooseDropEffectByMenu read; the
 * objects pointed to are not owned. Each drop-menu item's identifier is its DROPEFFECT value, so
 * BuildDropMenu and DropMenuEffect translate through the same kDropChoices table.
 */
#include "platform/core/shell/ShellServices.h"

#include "platform/core/DragFormats.h"
#include "platform/core/UrlText.h"

namespace ql::shell {

namespace {
// Built on first use with every pointer null, so reads before SetShellServices see no ports.
ShellServices& Services()
{
    static ShellServices services;
    return services;
}
}  // namespace

void SetShellServices(const ShellServices& services) { Services() = services; }
const ShellServices& GetShellServices() { return Services(); }

namespace {
struct DropChoice {
    com::DWORD effect;
    const char* text;
};
// Table order is menu order, and both BuildDropMenu and DropMenuEffect walk this table.
constexpr DropChoice kDropChoices[] = {{com::DROPEFFECT_MOVE, "&Move Here"},
                                       {com::DROPEFFECT_COPY, "&Copy Here"},
                                       {com::DROPEFFECT_LINK, "Create &Link Here"}};
// Identifiers: an effect's own value; Cancel has one beyond them.
constexpr int kDropCancelId = 8;
}  // namespace

PopupMenu BuildDropMenu(com::DWORD possible, com::DWORD suggested)
{
    PopupMenu menu;
    auto add = [&](int id, const char* text, unsigned flags) {
        PopupMenu::Item item;
        item.id = id;
        item.text = text;
        item.flags = flags;
        menu.Append(std::move(item));
    };
    // Example: possible COPY|LINK with suggested COPY gives Copy Here as the default, then Create
    // Link Here; a suggested effect outside possible marks no item as default.
    for (const DropChoice& choice : kDropChoices)
        if (possible & choice.effect)
            add(static_cast<int>(choice.effect), choice.text, choice.effect == suggested ? MF_DEFAULT : 0u);
    add(0, "", MF_SEPARATOR);
    add(kDropCancelId, "Cancel", 0);
    return menu;
}

// Cancel's 8 and Track's 0 for no choice match no entry, so both give DROPEFFECT_NONE.
com::DWORD DropMenuEffect(int id)
{
    for (const DropChoice& choice : kDropChoices)
        if (id == static_cast<int>(choice.effect))
            return choice.effect;
    return com::DROPEFFECT_NONE;
}

com::DWORD ChooseDropEffectByMenu(com::DWORD keyState, com::DWORD possible, com::DWORD suggested, com::POINTL at)
{
    ShellDropMenu* menu = Services().dropMenu;
    if (!(keyState & com::MK_RBUTTON) || !menu || possible == com::DROPEFFECT_NONE)
        return suggested;
    return DropMenuEffect(menu->Track(BuildDropMenu(possible, suggested), at));
}

std::string BuildCopiedFilesText(const std::vector<std::string>& paths, bool cut)
{
    std::string text = cut ? "cut" : "copy";
    for (const auto& p : paths)
        text += "\n" + FilePathToUrl(p);
    return text;
}

bool ParseCopiedFilesText(const std::string& text, std::vector<std::string>& paths, bool& cut)
{
    std::size_t nl = text.find('\n');
    std::string first = text.substr(0, nl);
    // Accepts CR LF as well as LF after the header word.
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    if (first != "copy" && first != "cut")
        return false;
    cut = first == "cut";
    // cut is set once the header matches, even if no paths follow; without a newline the list is
    // empty and the call returns false.
    paths = nl == std::string::npos ? std::vector<std::string>{} : drag::FilePathsFromUriList(text.substr(nl + 1));
    return !paths.empty();
}

std::string BuildUriListText(const std::vector<std::string>& paths)
{
    std::string text;
    for (const auto& p : paths)
        text += FilePathToUrl(p) + "\r\n";
    return text;
}

}  // namespace ql::shell

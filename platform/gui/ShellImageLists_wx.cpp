/*
 * Keeps the shell's item pictures in two image lists, at 16 and 32 pixels, filled side by side so
 * that one index names the same picture in both. The first of the given theme names or picture
 * files that loads is used, with a drawn blank page as the last resort. IndexFor caches the index
 * for each list of names, so each picture is loaded only once.
 */
#include "platform/gui/ShellImageLists_wx.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/core/shell/ShellFileInfo.h"

namespace ql::shell {

namespace {

wxBitmap ThemeIcon(const std::vector<std::string>& names, int size)
{
    for (const auto& name : names) {
        // A desktop entry may name its picture by file instead of by theme name.
        if (!name.empty() && name.front() == '/') {
            // Scaled without keeping the aspect ratio, so the result is exactly size by size; a
            // file that fails to load moves on to the next name.
            if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(name.c_str(), size, size, FALSE, nullptr))
                return wxBitmap(pixbuf);  // takes the pixbuf
            continue;
        }
        wxBitmap bmp = wxArtProvider::GetBitmap(wxString::FromUTF8(name), wxART_OTHER, wxSize(size, size));
        if (bmp.IsOk()) {
            if (bmp.GetWidth() != size || bmp.GetHeight() != size) {
                wxImage img = bmp.ConvertToImage();
                img.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
                bmp = wxBitmap(img);
            }
            return bmp;
        }
    }
    // A plain page, so an item is never without a picture.
    wxImage img(size, size);
    img.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // At 16 pixels size/8 is 2: columns 2 and 13 and rows 0 and 15 are grey, and columns 3
            // to 12 are white.
            bool edge = x == size / 8 || x == size - 1 - size / 8 || y == 0 || y == size - 1;
            bool inside = x > size / 8 && x < size - 1 - size / 8;
            img.SetRGB(x, y, edge ? 96 : 255, edge ? 96 : 255, edge ? 96 : 255);
            img.SetAlpha(x, y, edge || inside ? 255 : 0);
        }
    return wxBitmap(img);
}

}  // namespace

SystemImageLists::SystemImageLists() = default;

SystemImageLists& SystemImageLists::Get()
{
    static SystemImageLists lists;
    return lists;
}

wxImageList* SystemImageLists::List(int kind) { return kind == 0 ? &small_ : &large_; }

int SystemImageLists::Append(const std::vector<std::string>& names)
{
    // The index comes from small_; large_ is appended in the same step so the two lists stay
    // aligned.
    int index = small_.Add(ThemeIcon(names, 16));
    large_.Add(ThemeIcon(names, 32));
    return index;
}

int SystemImageLists::IndexFor(const std::vector<std::string>& names)
{
    auto found = indexOf_.find(names);
    if (found != indexOf_.end())
        return found->second;
    int index = Append(names);
    indexOf_.emplace(names, index);
    return index;
}

void SystemImageLists::AddOverlays()
{
    if (overlays_[0] >= 0)
        return;
    overlays_[0] = Append({"emblem-symbolic-link", "emblem-link"});
    overlays_[1] = Append({"emblem-shared", "emblem-people"});
}

int SystemImageLists::OverlayImage(int overlay) const
{
    // Overlay 1 is the link emblem and 2 the shared one; any other value has no picture.
    return overlay == 1 || overlay == 2 ? overlays_[overlay - 1] : -1;
}

int GetIconIndex(const ItemIdList& absolute, unsigned flags)
{
    auto names = IconNamesOf(absolute, flags & SHGFI_OPENICON);
    // Empty names give index 0 without loading anything.
    if (names.empty())
        return 0;
    return SystemImageLists::Get().IndexFor(names);
}

}  // namespace ql::shell

#include "foundation/Dialogs_wx.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

// After the message dialog's base, which it builds on.
#include <wx/generic/msgdlgg.h>

namespace ql {

namespace {

// Room the window manager takes beside a title (its icon and buttons), in lines of text.
constexpr int kTitleButtonsInLines = 8;

// A message box at least as wide as its title needs: the toolkit's own sizes it to the message
// alone, and a window manager then cuts a short message's title to its first letter.
class MessageBox : public wxGenericMessageDialog {
public:
    MessageBox(const wxString& text, const wxString& caption)
        : wxGenericMessageDialog(nullptr, text, caption, wxOK | wxCENTRE)
    {
    }

private:
    void AddMessageDialogCheckBox(wxSizer* sizer) override
    {
        const wxSize title = GetTextExtent(GetTitle());
        sizer->Add(title.x + kTitleButtonsInLines * title.y, 0);
    }
};

}  // namespace

void WxDialogs::ShowMessage(const std::string& text)
{
    MessageBox box(wxString::FromUTF8(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString());
    box.ShowModal();
}

}  // namespace ql

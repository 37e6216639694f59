#pragma once
// Printing plain text: the lines in a fixed-pitch font, wrapped to the page's width, paged.
#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ql {

class TextPrintout : public wxPrintout {
public:
    TextPrintout(const wxString& title, const wxString& text);

    void OnPreparePrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page >= 1 && page <= PageCount(); }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
    const std::vector<wxString>& Lines() const { return lines_; }  // as printed, wrapped
    int PageCount() const;

private:
    void SetUpDc(wxDC& dc);

    wxString text_;
    std::vector<wxString> lines_;  // wrapped
    int linesPerPage_ = 1;
    int lineHeight_ = 1;
    wxRect area_;
};

// Prints `printout` on `printer`, or into the PDF file `file` when one is given, and returns at
// once: the toolkit's own printing of a wxPrintout waits in a loop of its own until it is done,
// and for good where it looks for a printer no print service lists. `done` runs once with the
// outcome and, on failure, the toolkit's reason.
void PrintTextOut(std::shared_ptr<TextPrintout> printout, const std::string& printer, const std::string& file,
                  std::function<void(bool ok, const std::string& error)> done);

}  // namespace ql

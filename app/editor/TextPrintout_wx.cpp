/*
 * Lays plain text out for paper and prints it through GTK without a dialog. OnPreparePrinting sets
 * the DC's scale, font and margined area through SetUpDc, then wraps every source line to that
 * area's width into lines_. PageCount and OnPrintPage page through lines_ by linesPerPage_.
 * PrintTextOut drives one TextPrintout from the GTK print operation's signals, giving it a new DC
 * on the page's cairo context before preparing and before each page.
 */
#include "app/editor/TextPrintout_wx.h"

#include <wx/dc.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/tokenzr.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace ql {

namespace {

// Each side's margin, as a percent of the page's size in user units.
constexpr int kMarginPercent = 6;

}  // namespace

TextPrintout::TextPrintout(const wxString& title, const wxString& text) : wxPrintout(title), text_(text) {}

void TextPrintout::SetUpDc(wxDC& dc)
{
    // Screen-sized text on paper: the DC's scale maps screen pixels to the printer's. Taken from
    // the page's size, not the DC's: one drawing on the toolkit's page has no size of its own.
    int screenX = 0, screenY = 0, printerX = 0, printerY = 0, pageWidth = 0, pageHeight = 0;
    GetPPIScreen(&screenX, &screenY);
    GetPPIPrinter(&printerX, &printerY);
    GetPageSizePixels(&pageWidth, &pageHeight);
    const double scaleX = screenX > 0 && printerX > 0 ? double(printerX) / screenX : 1.0;
    const double scaleY = screenY > 0 && printerY > 0 ? double(printerY) / screenY : 1.0;
    dc.SetUserScale(scaleX, scaleY);
    dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    dc.SetTextForeground(*wxBLACK);
    // The page in user units: at 600 printer and 96 screen PPI the scale is 6.25, so 4800 pixels
    // make 768 units, a margin of 46 and an area 676 wide.
    const wxRect page(0, 0, int(pageWidth / scaleX), int(pageHeight / scaleY));
    const int dx = page.width * kMarginPercent / 100, dy = page.height * kMarginPercent / 100;
    area_ = wxRect(page.x + dx, page.y + dy, std::max(1, page.width - 2 * dx), std::max(1, page.height - 2 * dy));
    lineHeight_ = std::max(1, dc.GetCharHeight());
}

void TextPrintout::OnPreparePrinting()
{
    wxDC* dc = GetDC();
    if (!dc)
        return;
    SetUpDc(*dc);
    linesPerPage_ = std::max(1, area_.height / lineHeight_);
    lines_.clear();
    // Empty tokens are kept, so blank lines stay as empty printed lines.
    wxStringTokenizer source(text_, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (source.HasMoreTokens()) {
        wxString line = source.GetNextToken();
        line.Replace("\r", "");
        line.Replace("\t", "    ");
        // Long lines continue on the next, cut where the width runs out.
        do {
            // Shrinks by quarters to a prefix that fits, then grows one character at a time: for a
            // 100-character line of which 80 fit, fit goes 100, 75, then 76 up to 80. At least one
            // character is taken, so the loop ends even when a single character is wider than the
            // area; an empty line is pushed once.
            std::size_t fit = line.length();
            while (fit > 1 && dc->GetTextExtent(line.Left(fit)).x > area_.width)
                fit = fit * 3 / 4;
            while (fit < line.length() && dc->GetTextExtent(line.Left(fit + 1)).x <= area_.width)
                ++fit;
            lines_.push_back(line.Left(fit));
            line = line.Mid(fit);
        } while (!line.empty());
    }
}

int TextPrintout::PageCount() const
{
    // Ceiling division: 130 lines at 60 per page give 3 pages, and no lines still give one page.
    return std::max<int>(1, static_cast<int>((lines_.size() + linesPerPage_ - 1) / linesPerPage_));
}

void TextPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
    *minPage = *selFrom = 1;
    *maxPage = *selTo = PageCount();
}

bool TextPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    SetUpDc(*dc);
    const std::size_t first = static_cast<std::size_t>(page - 1) * linesPerPage_;
    for (std::size_t i = first; i < lines_.size() && i < first + linesPerPage_; ++i)
        dc->DrawText(lines_[i], area_.x, area_.y + static_cast<int>(i - first) * lineHeight_);
    return true;
}

namespace {

// What one print run keeps until the toolkit is done with it.
struct TextRun {
    std::shared_ptr<TextPrintout> printout;
    std::function<void(bool, const std::string&)> done;
    // Made for each page by AttachPage and released after that page is drawn.
    std::unique_ptr<wxGCDC> dc;
};

// The printout draws on the page's cairo context, as on a printer's device context.
void AttachPage(TextRun& run, GtkPrintContext* context)
{
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(
        gtk_print_context_get_cairo_context(context));
    run.dc = std::make_unique<wxGCDC>(gc);
    const int width = int(gtk_print_context_get_width(context)), height = int(gtk_print_context_get_height(context));
    const int dpiX = int(gtk_print_context_get_dpi_x(context)), dpiY = int(gtk_print_context_get_dpi_y(context));
    TextPrintout& p = *run.printout;
    // The screen is taken as 96 PPI, so the scale in SetUpDc is the page's dpi over 96.
    p.SetPPIScreen(96, 96);
    p.SetPPIPrinter(dpiX, dpiY);
    p.SetPageSizePixels(width, height);
    p.SetPaperRectPixels(wxRect(0, 0, width, height));
    // Millimetres from pixels and dpi in integers: 4960 pixels at 600 dpi give 209.
    p.SetPageSizeMM(width * 254 / dpiX / 10, height * 254 / dpiY / 10);
    p.SetDC(run.dc.get());
}

}  // namespace

void PrintTextOut(std::shared_ptr<TextPrintout> printout, const std::string& printer, const std::string& file,
                  std::function<void(bool ok, const std::string& error)> done)
{
    GtkPrintOperation* op = gtk_print_operation_new();
    gtk_print_operation_set_job_name(op, printout->GetTitle().utf8_str());
    gtk_print_operation_set_allow_async(op, TRUE);
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, printer.c_str());
    gtk_print_operation_set_print_settings(op, settings);
    g_object_unref(settings);
    if (!file.empty())
        gtk_print_operation_set_export_filename(op, file.c_str());
    // Lives until the "done" connection's destroy notifier deletes it; every handler gets it as
    // its data.
    auto* run = new TextRun{std::move(printout), std::move(done), nullptr};
    g_signal_connect(op, "begin-print", G_CALLBACK(+[](GtkPrintOperation* o, GtkPrintContext* c, gpointer data) {
                         auto* r = static_cast<TextRun*>(data);
                         AttachPage(*r, c);
                         r->printout->OnPreparePrinting();
                         // The page count is known only once the text is wrapped for this page's
                         // context.
                         gtk_print_operation_set_n_pages(o, r->printout->PageCount());
                     }),
                     run);
    g_signal_connect(op, "draw-page", G_CALLBACK(+[](GtkPrintOperation*, GtkPrintContext* c, gint page, gpointer data) {
                         auto* r = static_cast<TextRun*>(data);
                         AttachPage(*r, c);
                         // The toolkit counts pages from 0 and the printout from 1; the DC is
                         // dropped after each page, and the next page attaches a new one.
                         r->printout->OnPrintPage(page + 1);
                         r->printout->SetDC(nullptr);
                         r->dc.reset();
                     }),
                     run);
    g_signal_connect_data(
        op, "done", G_CALLBACK(+[](GtkPrintOperation* o, GtkPrintOperationResult result, gpointer data) {
            auto* r = static_cast<TextRun*>(data);
            std::string reason;
            if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
                GError* error = nullptr;
                gtk_print_operation_get_error(o, &error);
                reason = error && error->message ? error->message : "";
                if (error)
                    g_error_free(error);
            }
            if (r->done)
                r->done(result != GTK_PRINT_OPERATION_RESULT_ERROR, reason);
            // Cleared so the outcome is reported once, whether here or after
            // gtk_print_operation_run.
            r->done = nullptr;
        }),
        run, [](gpointer data, GClosure*) { delete static_cast<TextRun*>(data); }, GConnectFlags(0));
    GError* error = nullptr;
    // Prints straight to the named printer with no dialog, or exports to the file.
    const GtkPrintOperationResult result = gtk_print_operation_run(
        op, file.empty() ? GTK_PRINT_OPERATION_ACTION_PRINT : GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &error);
    // Without the asynchronous road "done" has been raised already; an error before the start
    // raises nothing.
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR && run->done) {
        run->done(false, error && error->message ? error->message : "");
        run->done = nullptr;
    }
    if (error)
        g_error_free(error);
    // run is read above only while this reference still holds the operation.
    g_object_unref(op);  // the toolkit holds it while it prints
}

}  // namespace ql

// WebViewEngine: printing, with or without the dialog, to the default printer or a PDF file.
#include "platform/gui/PrinterSearch_wx.h"
#include "platform/gui/WebViewEngineImpl_wx.h"

#include <gtk/gtkunixprint.h>

namespace ql::web {

namespace {

GtkPrintSettings* newPrintSettings(const std::string& printer, const std::string& outputFile)
{
    GtkPrintSettings* ps = gtk_print_settings_new();
    if (!printer.empty())
        gtk_print_settings_set_printer(ps, printer.c_str());
    if (!outputFile.empty())
        SetPdfOutput(ps, outputFile);
    return ps;
}

GtkPageSetup* newPageSetup(const PageSetup& layout)
{
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_orientation(setup,
                                   layout.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    const PageSetup paper = PaperMargins(layout);
    gtk_page_setup_set_left_margin(setup, paper.leftMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, paper.rightMm, GTK_UNIT_MM);
    gtk_page_setup_set_top_margin(setup, paper.topMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, paper.bottomMm, GTK_UNIT_MM);
    return setup;
}

// Prints `engine`'s page with these settings; its OnPrintFinished hears the end.
void StartPrint(const std::shared_ptr<WebViewEngine>& engine, GtkPrintSettings* settings, GtkPageSetup* setup)
{
    WebKitPrintOperation* op = webkit_print_operation_new(engine->Native());
    webkit_print_operation_set_print_settings(op, settings);
    if (setup)
        webkit_print_operation_set_page_setup(op, setup);
    struct Report {
        std::weak_ptr<WebViewEngine> engine;
        std::string error;
    };
    auto* report = new Report{engine, ""};
    g_signal_connect(op, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* e, gpointer p) {
                         static_cast<Report*>(p)->error = e && e->message ? e->message : "failed";
                     }),
                     report);
    g_object_ref(op);  // held until "finished"
    g_signal_connect_data(
        op, "finished", G_CALLBACK(+[](WebKitPrintOperation* o, gpointer p) {
            auto* r = static_cast<Report*>(p);
            if (auto e = r->engine.lock(); e && e->OnPrintFinished)
                Guarded([&] { e->OnPrintFinished(r->error.empty(), r->error); });
            g_object_unref(o);
        }),
        report, [](gpointer p, GClosure*) { delete static_cast<Report*>(p); }, GConnectFlags(0));
    webkit_print_operation_print(op);
    g_object_unref(op);
}

// Shows the print dialog for `engine`'s page; its answer prints or does nothing.
void ShowPrintDialog(const std::shared_ptr<WebViewEngine>& engine, const PrintJob& job)
{
    // The dialog is shown and answered from the event loop, not run in a loop of its own: the
    // caller returns at once, and the program can still exit while the dialog is open.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(engine->Native()));
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    auto* unix = GTK_PRINT_UNIX_DIALOG(dialog);
    // A file to print into opens the dialog on the file printer with that file.
    GtkPrintSettings* ps = newPrintSettings(job.outputFile.empty() ? "" : FilePrinterName(), job.outputFile);
    gtk_print_unix_dialog_set_settings(unix, ps);
    g_object_unref(ps);
    if (job.pageSetup) {
        GtkPageSetup* setup = newPageSetup(*job.pageSetup);
        gtk_print_unix_dialog_set_page_setup(unix, setup);
        g_object_unref(setup);
    }
    gtk_print_unix_dialog_set_embed_page_setup(unix, TRUE);
    gtk_print_unix_dialog_set_manual_capabilities(
        unix,
        GtkPrintCapabilities(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                             GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_SCALE));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    using Engine = std::weak_ptr<WebViewEngine>;
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
            auto* answered = GTK_PRINT_UNIX_DIALOG(d);
            std::shared_ptr<WebViewEngine> self = static_cast<Engine*>(p)->lock();
            // Cancelled, the page is not printed and nothing is to be said.
            if (self && self->Native() && response == GTK_RESPONSE_OK) {
                GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(answered);
                if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(answered))
                    gtk_print_settings_set_printer(chosen, gtk_printer_get_name(printer));
                StartPrint(self, chosen, gtk_print_unix_dialog_get_page_setup(answered));
                g_object_unref(chosen);
            }
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        new Engine(engine), [](gpointer p, GClosure*) { delete static_cast<Engine*>(p); }, GConnectFlags(0));
    gtk_widget_show(dialog);
}

}  // namespace

bool WebViewEngine::Print(bool promptUser)
{
    PrintJob job;
    job.withDialog = promptUser;
    job.outputFile = printOutputFile;
    job.pageSetup = PageSetupSource ? PageSetupSource() : ReadEnginePageSetup(OptionRoot);
    return PrintPage(job);
}

bool WebViewEngine::PrintPage(const PrintJob& job)
{
    if (!d_->Live())
        return false;
    if (job.withDialog)
        return RunPrint(job, "");
    // Without the dialog the printer is named to the engine: left to find the default printer
    // itself, it waits for good where no print service answers, and reports nothing.
    std::weak_ptr<WebViewEngine> weak = weak_from_this();
    FindPrinter(job.outputFile.empty() ? "" : FilePrinterName(), [weak, job](const std::string& printer) {
        std::shared_ptr<WebViewEngine> self = weak.lock();
        if (!self)
            return;
        if (printer.empty() || !self->RunPrint(job, printer))
            if (self->OnPrintFinished)
                Guarded([&] { self->OnPrintFinished(false, printer.empty() ? kNoPrinterError : kPrintNotStarted); });
    });
    return true;
}

bool WebViewEngine::RunPrint(const PrintJob& job, const std::string& printer)
{
    if (!d_->Live())
        return false;
    if (job.withDialog) {
        ShowPrintDialog(shared_from_this(), job);
        return true;
    }
    GtkPrintSettings* ps = newPrintSettings(printer, job.outputFile);
    GtkPageSetup* setup = job.pageSetup ? newPageSetup(*job.pageSetup) : nullptr;
    StartPrint(shared_from_this(), ps, setup);
    g_object_unref(ps);
    if (setup)
        g_object_unref(setup);
    return true;
}

}  // namespace ql::web

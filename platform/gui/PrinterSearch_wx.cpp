/*
 * Finds a printer without blocking on the toolkit. One shared Search is held by both a timeout and
 * the printer enumeration, and both end by calling Settle. onPrinter answers as soon as the wanted
 * or default printer appears, while Settle answers with whatever was gathered. Answer acts only
 * once and hands the name to the caller from an idle callback.
 */
#include "platform/gui/PrinterSearch_wx.h"

#include "platform/gui/WebUrls.h"

#include <glib/gi18n.h>
#include <gtk/gtkunixprint.h>

#include <memory>

namespace ql::web {

namespace {

struct Search {
    std::string wanted;
    std::function<void(const std::string&)> found;
    std::string firstReal;
    bool answered = false;

    void Answer(const std::string& name)
    {
        // The timeout and the end of the list both settle, and a match may already have answered;
        // the caller hears only the first.
        if (answered)
            return;
        answered = true;
        // Later, from the event loop: the caller may print at once, which starts a search of
        // the toolkit's own.
        auto callback = std::move(found);
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer data) -> gboolean {
                auto* call = static_cast<std::function<void()>*>(data);
                (*call)();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>([callback, name] { callback(name); }),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }
    // The list is complete, or the wait is over.
    void Settle() { Answer(wanted.empty() ? firstReal : ""); }
};
using SearchPtr = std::shared_ptr<Search>;

gboolean onPrinter(GtkPrinter* printer, gpointer data)
{
    Search& search = **static_cast<SearchPtr*>(data);
    if (search.answered)
        return TRUE;
    const std::string name = gtk_printer_get_name(printer);
    if (!search.wanted.empty()) {
        if (name == search.wanted)
            search.Answer(name);
    } else if (!gtk_printer_is_virtual(printer)) {
        // With no name wanted, a real default printer answers at once; otherwise the first real
        // printer is kept for Settle.
        if (gtk_printer_is_default(printer))
            search.Answer(name);
        else if (search.firstReal.empty())
            search.firstReal = name;
    }
    // TRUE stops the enumeration once an answer is given, so later printers are not examined.
    return search.answered;
}

}  // namespace

// Looked up in the toolkit's own translation domain, so it matches the localized name the toolkit
// gives its file printer.
std::string FilePrinterName() { return g_dgettext("gtk30", "Print to File"); }

void FindPrinter(const std::string& name, std::function<void(const std::string& found)> found)
{
    auto search = std::make_shared<Search>();
    search->wanted = name;
    search->found = std::move(found);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, kPrinterSearchMs,
        [](gpointer data) -> gboolean {
            (*static_cast<SearchPtr*>(data))->Settle();
            return G_SOURCE_REMOVE;
        },
        new SearchPtr(search), [](gpointer data) { delete static_cast<SearchPtr*>(data); });
    // The list's end comes as the destruction of its data (never, where a backend hangs).
    gtk_enumerate_printers(
        onPrinter, new SearchPtr(search),
        [](gpointer data) {
            auto* search = static_cast<SearchPtr*>(data);
            (*search)->Settle();
            delete search;
        },
        FALSE);
}

void SetPdfOutput(GtkPrintSettings* settings, const std::string& file)
{
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, FilePathToUrl(file).c_str());
}

}  // namespace ql::web

#pragma once
// Finding a printer without waiting on the toolkit: a print backend with no print service
// behind it never finishes its list, and the toolkit's own search for the default printer then
// never returns. The search here answers as soon as the printer is seen, or after a bounded
// wait with what it has.
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace ql::web {

// How long the search waits for a printer the backends have not listed yet.
inline constexpr unsigned kPrinterSearchMs = 3000;

// The toolkit's file printer, which prints to the file its print settings name.
std::string FilePrinterName();

// Looks for the printer named `name`, or with "" for the default printer (else the first real
// one). `found` runs once on the GUI thread, later, with the printer's name, or "" when there is
// none.
void FindPrinter(const std::string& name, std::function<void(const std::string& found)> found);

// Print settings that print into the PDF file `file`.
void SetPdfOutput(GtkPrintSettings* settings, const std::string& file);

}  // namespace ql::web

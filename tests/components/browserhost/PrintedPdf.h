#pragma once
// What a printed PDF file says of its first page.
#include <gio/gio.h>

#include <cstdio>
#include <optional>
#include <string>

namespace ql::test {

// Whether the first page is wider than high; nullopt when the file has no page box.
inline std::optional<bool> PdfPageIsLandscape(const std::string& pdf)
{
    auto box = pdf.find("/MediaBox [");
    double x0 = 0, y0 = 0, w = 0, h = 0;
    if (box == std::string::npos || std::sscanf(pdf.c_str() + box + 11, "%lf %lf %lf %lf", &x0, &y0, &w, &h) != 4)
        return std::nullopt;
    return w > h;
}

// The bytes of a zlib stream ("" where they are none).
inline std::string PdfInflate(const std::string& bytes)
{
    GInputStream* raw = g_memory_input_stream_new_from_data(bytes.data(), gssize(bytes.size()), nullptr);
    GConverter* zlib = G_CONVERTER(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB));
    GInputStream* in = g_converter_input_stream_new(raw, zlib);
    std::string out;
    char buffer[4096];
    gssize n = 0;
    while ((n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0)
        out.append(buffer, std::size_t(n));
    g_object_unref(in);
    g_object_unref(zlib);
    g_object_unref(raw);
    return n < 0 ? std::string() : out;
}

// Where the first page's content is printed: the area its drawing is clipped to, in points
// from the paper's left and top edges; the paper's size.
struct PdfPrintArea {
    double left = 0, top = 0, width = 0, height = 0;
    double paperWidth = 0, paperHeight = 0;
};
inline std::optional<PdfPrintArea> FirstPagePrintArea(const std::string& pdf)
{
    PdfPrintArea area;
    auto box = pdf.find("/MediaBox [");
    double x0 = 0, y0 = 0;
    if (box == std::string::npos ||
        std::sscanf(pdf.c_str() + box + 11, "%lf %lf %lf %lf", &x0, &y0, &area.paperWidth, &area.paperHeight) != 4)
        return std::nullopt;
    // The page's content stream: the paper turned top-down ("1 0 0 -1 0 <height> cm"), then
    // the clip ("<x> <y> <w> <h> re W").
    for (std::size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
        const std::size_t end = pdf.find("endstream", at);
        if (end == std::string::npos)
            break;
        const std::string content = PdfInflate(pdf.substr(at + 7, end - at - 7));
        const std::size_t flip = content.find(" cm\n");
        const std::size_t clip = content.find(" re\nW");
        if (content.rfind("1 0 0 -1 ", 0) != 0 || flip == std::string::npos || clip == std::string::npos)
            continue;
        const std::size_t start = content.rfind('\n', clip);
        if (start != std::string::npos && std::sscanf(content.c_str() + start + 1, "%lf %lf %lf %lf re", &area.left,
                                                      &area.top, &area.width, &area.height) == 4)
            return area;
    }
    return std::nullopt;
}

}  // namespace ql::test

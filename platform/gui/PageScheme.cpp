/*
 * Maps addresses between the file scheme and the page scheme, reads the local path a page-scheme
 * URL names, and picks a character set for a page that declares none. The URL helpers rewrite only
 * the scheme, so the host, path and escapes after the colon pass through unchanged.
 */
#include "platform/gui/PageScheme.h"

#include "platform/core/TextEncoding.h"
#include "platform/core/UrlText.h"

#include <cctype>

namespace ql::web {

namespace {

// Everything past the scheme and its colon; each caller has already matched the scheme.
std::string_view AfterScheme(const std::string& url) { return std::string_view(url).substr(UrlScheme(url).size() + 1); }

}  // namespace

std::string UndeclaredPageCharset(std::string_view page)
{
    if (IsValidUtf8(page))
        return "";
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string text = lower(page);
    if (text.starts_with("\xef\xbb\xbf") || text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff"))
        return "";
    // Lowercasing first lets "<META" and "CHARSET" match. A "charset" anywhere before the tag's
    // closing '>' counts as a declaration, so "<meta charset=x>" gives "".
    for (std::size_t at = text.find("<meta"); at != std::string::npos; at = text.find("<meta", at + 5)) {
        const std::size_t end = text.find('>', at);
        if (text.find("charset", at) < end)
            return "";
    }
    return "windows-1252";
}

std::string ToPageSchemeUrl(const std::string& url)
{
    std::string scheme = UrlScheme(url);
    if (scheme == kPageScheme)
        return url;
    if (scheme == "file")
        return std::string(kPageScheme) + ":" + std::string(AfterScheme(url));
    return "";
}

std::string PageSchemeUrlToFileUrl(const std::string& url)
{
    if (UrlScheme(url) != kPageScheme || url == kPageSchemeBlank)
        return url;
    return "file:" + std::string(AfterScheme(url));
}

std::string PageSchemeUrlToPath(const std::string& url)
{
    if (UrlScheme(url) != kPageScheme)
        return "";
    std::string_view rest = AfterScheme(url);
    rest = rest.substr(0, rest.find_first_of("?#"));
    // "//" with an empty (or local) host, then the absolute path.
    if (rest.substr(0, 2) == "//") {
        std::size_t slash = rest.find('/', 2);
        std::string_view host = rest.substr(2, slash == std::string_view::npos ? slash : slash - 2);
        if (!host.empty() && host != "localhost")
            return "";
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return "";
    std::optional<std::string> path = PercentDecode(rest);
    if (!path)
        return "";
    for (char& c : *path)
        if (c == '\\')
            c = '/';
    return *path;
}

}  // namespace ql::web

/*
 * Converts text between UTF-8, UTF-16 and Latin-1, guesses the encoding of raw text bytes, and
 * re-encodes markup into a named character set through iconv. DecodeUtf8 is the one UTF-8
 * validator: the UTF-16 conversions, IsValidUtf8, the prefix cutters and the fallback in
 * EncodeMarkup all step through text with it. Where it rejects a byte, the callers other than
 * IsValidUtf8 move on by one byte, so bad input still yields output. DecodeTextPayload picks an
 * encoding from a byte-order mark, from zero bytes, or from UTF-8 validity, and falls back to
 * Latin-1 so any bytes become text.
 */
#include "platform/core/TextEncoding.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace ql {

namespace {

// U+FFFD, which invalid UTF-8 and unpaired surrogates turn into.
constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

std::string StripTrailingNuls(std::string s)
{
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

}  // namespace

// The range of cp picks one to four bytes, e.g. U+00E9 gives C3 A9; nothing is checked, so a
// surrogate or a value above 0x10FFFF is encoded as it comes.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Gives the length of the sequence at i with cp set, or 0 with cp left at U+FFFD for a bad lead
// byte, a truncated or broken continuation, an overlong form, a surrogate or a value above
// U+10FFFF; i must be below s.size().
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp)
{
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    cp = kReplacement;
    std::size_t n;
    char32_t v;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they are rejected as lead bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
    } else
        return 0;
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    // E0 80 80 decodes to 0 (below 0x800, overlong) and ED A0 80 to 0xD800 (a surrogate); both are
    // refused.
    if ((n == 3 && (v < 0x800 || IsSurrogate(v))) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)))
        return 0;
    cp = v;
    return n;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        std::size_t n = DecodeUtf8(utf8, i, cp);
        // Stepping one byte on failure keeps the loop moving, and cp then holds U+FFFD.
        i += n ? n : 1;
        // Above U+FFFF a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view w)
{
    std::string out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t u = w[i];
        // Only a high surrogate directly followed by a low one forms a pair; every other surrogate
        // becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (IsSurrogate(u)) {
            u = kReplacement;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    // An odd trailing byte gets no unit and is dropped.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        auto a = static_cast<unsigned char>(bytes[2 * k]);
        auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        units[k] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16Le(std::string_view utf8)
{
    std::u16string units = Utf8ToUtf16(utf8);
    std::string out;
    out.reserve(2 * units.size());
    for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string DecodeTextPayload(std::string_view bytes)
{
    auto starts = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
    // The mark fixes the byte order; NUL characters at the end are removed after decoding.
    if (starts("\xFF\xFE"))
        return StripTrailingNuls(Utf16ToUtf8(bytes.substr(2), false));
    if (starts("\xFE\xFF"))
        return StripTrailingNuls(Utf16ToUtf8(bytes.substr(2), true));
    if (starts("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string_view body = bytes;
    while (!body.empty() && body.back() == '\0')
        body.remove_suffix(1);
    // Zero bytes inside the text, after trailing ones are cut, point to UTF-16.
    if (body.find('\0') != std::string_view::npos && bytes.size() >= 2) {
        // UTF-16 without a mark: ASCII characters leave their zero byte on the odd side in
        // little endian, on the even side in big endian.
        std::size_t evenZeros = 0, oddZeros = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\0')
                (i % 2 ? oddZeros : evenZeros)++;
        // The count runs over all bytes, trailing zeros included: "A" in little endian is 41 00, a
        // zero at odd index 1.
        return StripTrailingNuls(Utf16ToUtf8(bytes, evenZeros > oddZeros));
    }
    if (IsValidUtf8(body))
        return std::string(body);
    // Latin-1 maps every byte to a character, so this step cannot fail.
    return Latin1ToUtf8(body);
}

std::optional<std::string> EncodeMarkup(std::string_view utf8, const std::string& charset)
{
    std::string name;
    for (char c : charset)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty charset counts as UTF-8, and the text is returned unchanged.
    if (name.empty() || name == "utf-8" || name == "utf8")
        return std::string(utf8);
    // A document read as UTF-16 had a byte-order mark, which the markup no longer holds.
    std::string marked;
    if (name == "utf-16le" || name == "utf-16be") {
        // U+FEFF at the front comes out as the mark in the chosen byte order.
        marked = "\xEF\xBB\xBF" + std::string(utf8);
        utf8 = marked;
    }
    iconv_t cd = ::iconv_open(charset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    std::string buffer(4096, '\0');
    // Converts what it can of `in`; false (errno EILSEQ or EINVAL) stops at the offending byte.
    auto convert = [&](const char*& in, std::size_t& left) {
        while (true) {
            char* to = buffer.data();
            std::size_t room = buffer.size();
            // iconv advances in and left past what it converted; E2BIG only means the buffer is
            // full, so the loop appends it and goes on.
            const std::size_t done = ::iconv(cd, const_cast<char**>(&in), &left, &to, &room);
            out.append(buffer.data(), buffer.size() - room);
            if (done != static_cast<std::size_t>(-1))
                return true;
            if (errno != E2BIG)
                return false;
        }
    };
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    bool ok = true;
    while (left > 0 && ok) {
        // True means the rest of the input converted, so no reference is needed.
        if (convert(in, left))
            break;
        // The set lacks this character (or it is no valid UTF-8): a reference to it instead.
        const std::size_t at = utf8.size() - left;
        char32_t cp = 0;
        std::size_t length = DecodeUtf8(utf8, at, cp);
        if (length == 0)
            length = 1;
        // "€" into latin1 becomes "&#8364;"; a byte DecodeUtf8 refuses becomes "&#65533;" and one
        // byte is skipped.
        const std::string ref = "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
        const char* refIn = ref.data();
        std::size_t refLeft = ref.size();
        ok = convert(refIn, refLeft);  // ASCII, which every set used for pages holds
        in += length;
        left -= length;
    }
    if (ok) {
        // Ends a stateful set's last shift sequence.
        char* to = buffer.data();
        std::size_t room = buffer.size();
        // The call with null input writes what a stateful set needs to return to its initial
        // state.
        ok = ::iconv(cd, nullptr, nullptr, &to, &room) != static_cast<std::size_t>(-1);
        out.append(buffer.data(), buffer.size() - room);
    }
    ::iconv_close(cd);
    // After any failure the partial output is discarded.
    if (!ok)
        return std::nullopt;
    return out;
}

std::string Utf8PrefixChars(std::string_view text, std::size_t maxChars)
{
    std::size_t i = 0;
    // A byte DecodeUtf8 refuses counts as one character.
    for (std::size_t chars = 0; i < text.size() && chars < maxChars; ++chars) {
        char32_t cp;
        std::size_t n = DecodeUtf8(text, i, cp);
        i += n ? n : 1;
    }
    return std::string(text.substr(0, i));
}

std::string Utf8PrefixBytes(std::string_view text, std::size_t maxBytes)
{
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp;
        std::size_t n = DecodeUtf8(text, i, cp);
        n = n ? n : 1;
        // Stops before a sequence that would pass maxBytes, so no character is cut: "aé" (61 C3
        // A9) with maxBytes 2 gives "a".
        if (i + n > maxBytes)
            break;
        i += n;
    }
    return std::string(text.substr(0, i));
}

}  // namespace ql

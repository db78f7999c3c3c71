/*
 * Decides whether a file name can be printed as it is, and quotes it in the shell's $'...' form
 * when it cannot. NeedsQuoting walks the name one UTF-8 character at a time with Utf8Length and
 * CodePoint, and flags any bad byte or any character for which Misleads is true. ShellQuoted walks
 * the same way, escaping those characters and copying the rest. WithNamesQuoted finds such names
 * inside a message, replaces them with their quoted form, and finally masks any control byte left
 * in the message.
 */
#include "printed_names.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace pixmerge::cli {

namespace {

// The length of the UTF-8 character at text[at], or nothing for a byte that starts none.
std::optional<std::size_t> Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out as leads because they could only start overlong forms; leads
    // above 0xF4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07u;
    else
        return std::nullopt;
    // A character cut off by the end of the text is treated as a bad byte.
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return std::nullopt;
        code = code << 6 | (byte(at + i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length. For example, E0 80 80 decodes to 0, below least[3] = 0x800, and is
    // refused; ED A0 80 decodes to 0xD800, a surrogate, and is refused.
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
    return length;
}

// The code point of the well-formed UTF-8 character of length bytes at text[at].
std::uint32_t CodePoint(std::string_view text, std::size_t at, std::size_t length) {
    // The lead's mask shrinks with the length: 0x3F >> 1 = 0x1F for two bytes, 0x0F for three and
    // 0x07 for four. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t code = std::uint8_t(text[at]) & (length == 1 ? 0x7Fu : 0x3Fu >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        code = code << 6 | (std::uint8_t(text[at + i]) & 0x3Fu);
    return code;
}

// Control characters (C0, DEL, C1) and the marks that turn the direction of what follows.
bool Misleads(std::uint32_t code) {
    // Besides C0, DEL and C1, this covers the left-to-right and right-to-left marks, the
    // embeddings and overrides U+202A..U+202E, and the isolates U+2066..U+2069.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

bool NeedsQuoting(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<std::size_t> length = Utf8Length(name, at);
        if (!length || Misleads(CodePoint(name, at, *length))) return true;
        at += *length;
    }
    return false;
}

std::string HexByte(char c) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto byte = std::uint8_t(c);
    return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0Fu]};
}

std::string Escaped(char c) {
    switch (c) {
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\v': return "\\v";
        case '\f': return "\\f";
        case '\r': return "\\r";
        // The escape byte 0x1B is written \E, which bash's $'...' reads back as ESC.
        case '\x1b': return "\\E";
        case '\'': return "\\'";
        case '\\': return "\\\\";
        default: return HexByte(c);
    }
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string ShellQuoted(std::string_view name) {
    if (!NeedsQuoting(name)) return std::string(name);
    std::string quoted = "$'";
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<std::size_t> length = Utf8Length(name, at);
        if (!length) {
            // A bad byte is escaped alone, and the next byte is tried as the start of a new
            // character.
            quoted += HexByte(name[at++]);
        } else if (*length == 1) {
            const char c = name[at++];
            // Inside $'...', a quote and a backslash must be escaped as well as controls. For
            // example, "a\nb.png" becomes $'a\nb.png'.
            quoted += (c < 0x20 || c == 0x7F || c == '\'' || c == '\\') ? Escaped(c) : std::string(1, c);
        } else if (Misleads(CodePoint(name, at, *length))) {
            // A misleading multi-byte character is written as its bytes in hex; U+202E, for
            // example, becomes \xe2\x80\xae, which the shell turns back into the same bytes.
            for (std::size_t i = 0; i < *length; ++i)
                quoted += HexByte(name[at++]);
        } else {
            quoted.append(name.substr(at, *length));
            at += *length;
        }
    }
    return quoted + "'";
}

std::string WithNamesQuoted(std::string message, const std::vector<std::string>& names) {
    // Longer names first, so that a name inside another is not quoted within it.
    std::vector<std::string> quoted;
    for (const std::string& name : names)
        if (!name.empty() && NeedsQuoting(name)) quoted.push_back(name);
    std::ranges::sort(quoted, std::ranges::greater{}, &std::string::size);
    for (const std::string& name : quoted) {
        // The double-quoted form is replaced first, so the library's quotes disappear with the
        // name instead of wrapping the $'...' form.
        ReplaceAll(message, '"' + name + '"', ShellQuoted(name));
        ReplaceAll(message, name, ShellQuoted(name));
    }
    // Control bytes anywhere else in the message, such as in text that is not one of the names,
    // become "?", so the message stays on one line.
    std::ranges::replace_if(
        message, [](char c) { return std::uint8_t(c) < 0x20 || c == 0x7F; }, '?');
    return message;
}

}  // namespace pixmerge::cli

// CF_TEXT to and from the desktop's clipboard while the SDL2 display shows the layer. The
// clipboard holds Windows text (code page 1252, lines ended by CR LF); the desktop's holds
// UTF-8 with LF.
#include "display/display.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace win16::user {

namespace {

// Code page 1252 at 0x80-0x9F; 0 where it has no character. The rest is Latin-1.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; a malformed byte stands for itself.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (!more || i + static_cast<std::size_t>(more) >= s.size()) {
        ++i;
        return c;
    }
    char32_t v = c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(more) + 1;
    return v;
}

std::string ToUtf8(std::string_view ansi) {
    std::string out;
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        auto c = static_cast<unsigned char>(ansi[i]);
        if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n')
            continue;
        char32_t u = c;
        if (c >= 0x80 && c < 0xA0)
            u = kHigh[c - 0x80] ? kHigh[c - 0x80] : U'?';
        AppendUtf8(out, u);
    }
    return out;
}

std::string ToAnsi(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t u = NextUtf8(utf8, i);
        if (u == '\n') {
            out += "\r\n";
            continue;
        }
        char c = '?';
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            c = static_cast<char>(u);
        } else {
            for (std::size_t k = 0; k < kHigh.size(); ++k)
                if (kHigh[k] && kHigh[k] == u)
                    c = static_cast<char>(0x80 + k);
        }
        out += c;
    }
    return out;
}

bool SdlShowing() {
    return std::strcmp(display::Current().name(), "SDL2") == 0;
}

// What the desktop's clipboard held when we last gave it text or took text from it.
std::string& LastSeen() {
    static std::string seen;
    return seen;
}

}  // namespace

void PutDesktopText(std::string_view ansi) {
    if (!SdlShowing())
        return;
    std::string utf8 = ToUtf8(ansi);
    if (SDL_SetClipboardText(utf8.c_str()) == 0)
        LastSeen() = utf8;
}

std::optional<std::string> TakeNewDesktopText() {
    if (!SdlShowing() || !SDL_HasClipboardText())
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::nullopt;
    std::string utf8 = text;
    SDL_free(text);
    if (utf8.empty() || utf8 == LastSeen())
        return std::nullopt;
    LastSeen() = utf8;
    return ToAnsi(utf8);
}

}  // namespace win16::user

// The clipboard: its formats and data, the owner, delayed rendering and registered formats.
#include <windows.h>

#include "desktop/link.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::user {
// The desktop's clipboard (clipboard_desktop.cpp).
void PutDesktopText(std::string_view ansi);
std::optional<std::string> TakeNewDesktopText();
}  // namespace win16::user

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr std::size_t kMaxName = 255;

struct Entry {
    UINT format = 0;
    HANDLE data;  // null: offered for delayed rendering
};

struct Clipboard {
    bool open = false;
    HWND openBy;
    HWND owner;
    std::vector<Entry> entries;  // in the order the formats were first set
    bool changed = false;        // since it was opened
    int rendering = 0;           // WM_RENDERFORMAT or WM_RENDERALLFORMATS in progress
    std::vector<UINT> renderingFormats;
    std::vector<std::string> names;  // registered formats from kFirstRegistered
    // On the shared desktop: whether this program put the clipboard's contents there, and
    // which contents of another program it took last.
    bool ours = false;
    bool fromPeer = false;
    std::uint32_t peerGeneration = 0;
};

Clipboard& C() {
    static Clipboard clipboard;
    return clipboard;
}

Entry* Find(UINT format) {
    auto& e = C().entries;
    auto it =
        std::find_if(e.begin(), e.end(), [format](const Entry& x) { return x.format == format; });
    return it == e.end() ? nullptr : &*it;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

void FreeMetafilePict(HGLOBAL block) {
    if (GlobalSize(block) >= sizeof(METAFILEPICT)) {
        if (auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block))) {
            HMETAFILE mf = pict->hMF;
            GlobalUnlock(block);
            if (mf)
                DeleteMetaFile(mf);
        }
    }
    GlobalFree(block);
}

// The clipboard's data goes the way its format says.
void FreeData(UINT format, HANDLE data) {
    if (!data)
        return;
    if (format == CF_BITMAP || format == CF_DSPBITMAP || format == CF_PALETTE ||
        (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST)) {
        DeleteObject(HGDIOBJ(data));
    } else if (format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT) {
        FreeMetafilePict(HGLOBAL(data));
    } else if (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST) {
        // The owner frees its private data on WM_DESTROYCLIPBOARD.
    } else {
        GlobalFree(HGLOBAL(data));
    }
}

void FreeAll() {
    std::vector<Entry> old;
    old.swap(C().entries);
    for (const Entry& e : old)
        FreeData(e.format, e.data);
}

// A copy of the text of a CF_TEXT block, up to its terminating zero.
std::optional<std::string> TextOf(HANDLE data) {
    HGLOBAL block(data);
    DWORD size = GlobalSize(block);
    auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p)
        return std::nullopt;
    std::string text(p, strnlen(p, size));
    GlobalUnlock(block);
    return text;
}

HGLOBAL BlockOfText(std::string_view text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    auto* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return HGLOBAL();
    }
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = 0;
    GlobalUnlock(block);
    return block;
}

// Another program put text on the desktop's clipboard: it owns ours now.
void TakeDesktopText() {
    Clipboard& c = C();
    if (c.open)
        return;
    std::optional<std::string> text = win16::user::TakeNewDesktopText();
    if (!text)
        return;
    HGLOBAL block = BlockOfText(*text);
    if (!block)
        return;
    HWND previous = c.owner;
    c.owner = HWND();
    if (previous && IsWindow(previous))
        SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll();
    c.entries.push_back(Entry{CF_TEXT, HANDLE(block)});
}

// Formats whose data is a plain global block cross to other programs as its bytes; bitmaps,
// palettes, metafiles and private data stay in the program that made them.
bool Shareable(UINT format) {
    return format != CF_BITMAP && format != CF_DSPBITMAP && format != CF_PALETTE &&
           format != CF_METAFILEPICT && format != CF_DSPMETAFILEPICT && format != CF_OWNERDISPLAY &&
           !(format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) &&
           !(format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST);
}

// The clipboard's contents go to the desktop service for the other programs.
void Publish() {
    Clipboard& c = C();
    if (!win16::desktop::Joined())
        return;
    std::vector<win16::desktop::ClipItem> items;
    for (const Entry& e : c.entries) {
        if (!Shareable(e.format))
            continue;
        win16::desktop::ClipItem item{e.format, !e.data, {}};
        if (e.data)
            item.bytes = win16::desktop::BlockBytes(HGLOBAL(e.data));
        items.push_back(std::move(item));
    }
    c.ours = true;
    c.fromPeer = false;
    win16::desktop::PublishClipboard(c.owner, std::move(items));
}

// Another program's contents replace ours when they are newer than what we have.
void TakePeerClipboard() {
    Clipboard& c = C();
    if (c.open || c.ours || !win16::desktop::Joined())
        return;
    auto contents = win16::desktop::FetchClipboard();
    if (!contents || contents->generation == 0 ||
        (c.fromPeer && contents->generation == c.peerGeneration))
        return;
    FreeAll();
    for (const auto& item : contents->items) {
        HANDLE data;
        if (!item.delayed && !(data = HANDLE(win16::desktop::SharedBlock(item.bytes))))
            continue;
        c.entries.push_back(Entry{static_cast<UINT>(item.format), data});
    }
    c.owner = contents->owner;
    c.fromPeer = true;
    c.peerGeneration = contents->generation;
}

// Text goes to the desktop as CF_TEXT, or as the display text of a program that offers only
// that.
void GiveDesktopText() {
    Entry* e = Find(CF_TEXT);
    if (!e || !e->data)
        e = Find(CF_DSPTEXT);
    if (!e || !e->data)
        return;
    if (auto text = TextOf(e->data))
        win16::user::PutDesktopText(*text);
}

void Close() {
    Clipboard& c = C();
    c.open = false;
    c.openBy = HWND();
    if (c.changed) {
        GiveDesktopText();
        Publish();
    }
    c.changed = false;
}

}  // namespace

namespace win16::user {

void ResetClipboard() {
    Clipboard& c = C();
    FreeAll();
    c = Clipboard{};
}

// The window is about to be destroyed: an owner renders what it only offered, and the formats
// nobody can render any more go.
void ClipboardWindowDestroyed(HWND hwnd) {
    Clipboard& c = C();
    if (c.owner == hwnd) {
        bool waiting = std::any_of(c.entries.begin(), c.entries.end(), [](const Entry& e) {
            return !e.data && e.format != CF_OWNERDISPLAY;
        });
        if (waiting && !c.rendering) {
            ++c.rendering;
            SendMessage(hwnd, WM_RENDERALLFORMATS, 0, 0);
            --c.rendering;
        }
        if (c.owner == hwnd) {
            c.owner = HWND();
            std::erase_if(c.entries, [](const Entry& e) { return !e.data; });
            if (c.ours)
                Publish();
        }
    }
    if (c.open && c.openBy == hwnd)
        Close();
}

// Another program has put its contents on the clipboard: ours go, as when another window
// empties it.
void ClipboardTakenByPeer() {
    Clipboard& c = C();
    c.ours = false;
    c.fromPeer = false;
    if (c.open)
        return;  // taken in at the next opening
    HWND previous = c.owner;
    c.owner = HWND();
    if (previous && !win16::desktop::IsProxy(previous) && IsWindow(previous))
        SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll();
}

// Another program asks for a format that this program owns.
std::optional<std::vector<std::uint8_t>> RenderClipboardForPeer(UINT format) {
    Clipboard& c = C();
    if (!c.ours || !Shareable(format) || !Find(format))
        return std::nullopt;
    if (!Find(format)->data && c.owner && IsWindow(c.owner) && !c.rendering) {
        ++c.rendering;
        SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
        --c.rendering;
    }
    Entry* e = Find(format);
    if (!e || !e->data)
        return std::nullopt;
    return win16::desktop::BlockBytes(HGLOBAL(e->data));
}

}  // namespace win16::user

BOOL OpenClipboard(HWND hwnd) {
    Clipboard& c = C();
    if (c.open)
        return c.openBy == hwnd && hwnd ? TRUE : FALSE;
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    TakePeerClipboard();
    TakeDesktopText();
    c.open = true;
    c.openBy = hwnd;
    c.changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!C().open)
        return FALSE;
    Close();
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = C();
    if (!c.open)
        return FALSE;
    HWND previous = c.owner;
    c.owner = c.openBy;
    if (previous && IsWindow(previous))
        SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll();
    c.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = C();
    if (!format || (!c.open && !c.rendering))
        return HANDLE();
    if (Entry* e = Find(format)) {
        if (e->data && e->data != data)
            FreeData(format, e->data);
        e->data = data;
    } else {
        c.entries.push_back(Entry{format, data});
    }
    c.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = C();
    Entry* e = Find(format);
    if (!c.open || !e)
        return HANDLE();
    if (!e->data && win16::desktop::IsProxy(c.owner)) {
        // The owner is another program: the service asks it to render.
        auto bytes = win16::desktop::RenderRemote(format);
        HGLOBAL block = bytes ? win16::desktop::SharedBlock(*bytes) : HGLOBAL();
        if (!block || !(e = Find(format)))
            return HANDLE();
        e->data = HANDLE(block);
        return e->data;
    }
    bool asked = std::find(c.renderingFormats.begin(), c.renderingFormats.end(), format) !=
                 c.renderingFormats.end();
    if (!e->data && format != CF_OWNERDISPLAY && c.owner && IsWindow(c.owner) && !asked) {
        ++c.rendering;
        c.renderingFormats.push_back(format);
        SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
        c.renderingFormats.pop_back();
        --c.rendering;
        e = Find(format);  // the owner may have emptied the clipboard meanwhile
        if (!e)
            return HANDLE();
    }
    return e->data;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    TakePeerClipboard();
    TakeDesktopText();
    return Find(format) ? TRUE : FALSE;
}

UINT EnumClipboardFormats(UINT format) {
    Clipboard& c = C();
    if (!c.open)
        return 0;
    auto& e = c.entries;
    if (!format)
        return e.empty() ? 0 : e.front().format;
    auto it =
        std::find_if(e.begin(), e.end(), [format](const Entry& x) { return x.format == format; });
    if (it == e.end() || ++it == e.end())
        return 0;
    return it->format;
}

int CountClipboardFormats() {
    TakePeerClipboard();
    TakeDesktopText();
    return static_cast<int>(C().entries.size());
}

UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || !*name)
        return 0;
    std::string_view wanted(name, strnlen(name, kMaxName + 1));
    if (wanted.size() > kMaxName)
        return 0;
    using win16::desktop::AtomOp;
    if (auto format = win16::desktop::AtomCall(AtomOp::RegisterFormat, 0, name, nullptr))
        return static_cast<UINT>(*format);
    auto& names = C().names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], wanted))
            return static_cast<UINT>(kFirstRegistered + i);
    if (names.size() >= 0x10000 - kFirstRegistered)
        return 0;
    names.emplace_back(wanted);
    return static_cast<UINT>(kFirstRegistered + names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
    std::string shared;
    if (buffer && size > 0 && format >= kFirstRegistered &&
        win16::desktop::AtomCall(win16::desktop::AtomOp::FormatName, format, nullptr, &shared)) {
        std::size_t n = std::min(shared.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, shared.data(), n);
        buffer[n] = 0;
        return static_cast<int>(n);
    }
    auto& names = C().names;
    if (format < kFirstRegistered || std::size_t(format - kFirstRegistered) >= names.size() ||
        !buffer || size <= 0)
        return 0;
    const std::string& name = names[format - kFirstRegistered];
    std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

HWND GetClipboardOwner() {
    return C().owner;
}

HWND GetOpenClipboardWindow() {
    return C().open ? C().openBy : HWND();
}

BOOL win16::PaintClipboardOwnerDisplay(HWND viewer) {
    Clipboard& c = C();
    if (!Find(CF_OWNERDISPLAY) || !c.owner || !IsWindow(c.owner) || !IsWindow(viewer))
        return FALSE;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(PAINTSTRUCT));
    auto* ps = static_cast<PAINTSTRUCT*>(GlobalLock(block));
    if (!ps) {
        GlobalFree(block);
        return FALSE;
    }
    new (ps) PAINTSTRUCT{};
    BeginPaint(viewer, ps);
    GlobalUnlock(block);
    SendMessage(c.owner, WM_PAINTCLIPBOARD, viewer.value, static_cast<LPARAM>(block.value));
    if ((ps = static_cast<PAINTSTRUCT*>(GlobalLock(block)))) {
        EndPaint(viewer, ps);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return TRUE;
}

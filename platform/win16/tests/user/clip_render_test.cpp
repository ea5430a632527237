// The clipboard: owners, delayed rendering, freeing the data, formats, owner display, and the
// desktop's clipboard under SDL2.
#include "fixture.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace win16::test {
namespace {

using win16::testing::LiveGlobalBlocks;

// Makes a movable global block holding the text and its terminator. Once it is passed to
// SetClipboardData the clipboard owns it, and the test must not free it, except for private
// formats.
HGLOBAL TextBlock(const char* text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(block)), text);
    GlobalUnlock(block);
    return block;
}

// Copies the text out, so the result stays valid after the block is unlocked or freed. A handle
// that cannot be locked gives an empty string.
std::string TextOf(HANDLE data) {
    auto* p = static_cast<const char*>(GlobalLock(HGLOBAL(data)));
    std::string text = p ? p : "";
    GlobalUnlock(HGLOBAL(data));
    return text;
}

class ClipboardTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        // Counted before the test allocates anything, so a later equal count means that every
        // block given to the clipboard was freed.
        blocks = LiveGlobalBlocks();
        owner = Frame();
        other = Frame(WS_OVERLAPPEDWINDOW, "Other");
    }
    // The owner offers the formats for delayed rendering.
    void Offer(std::initializer_list<UINT> formats) {
        // A failed ASSERT in here leaves only this helper, and the test that called it goes on.
        ASSERT_TRUE(OpenClipboard(owner));
        ASSERT_TRUE(EmptyClipboard());
        // A null handle is the promise: the format counts as available, and its data is asked for
        // only when somebody wants it.
        for (UINT f : formats)
            SetClipboardData(f, HANDLE());
        ASSERT_TRUE(CloseClipboard());
    }
    std::size_t blocks = 0;
    HWND owner, other;
};

TEST_F(ClipboardTest, GetClipboardDataAsksTheOwnerToRenderOnce) {
    // The owner sets the data without opening the clipboard first, because the window that asked
    // for it still has it open.
    Rec().handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (hwnd == owner && message == WM_RENDERFORMAT && wParam == CF_TEXT)
            SetClipboardData(CF_TEXT, TextBlock("rendered"));
        return false;
    };
    Offer({CF_TEXT, CF_BITMAP});
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // Neither offering a format nor asking whether it is available may cause rendering.
    EXPECT_EQ(Rec().Count(WM_RENDERFORMAT), 0);

    ASSERT_TRUE(OpenClipboard(other));
    HANDLE text = GetClipboardData(CF_TEXT);
    EXPECT_EQ(TextOf(text), "rendered");
    // The second request gets the stored handle, so the owner receives a single WM_RENDERFORMAT
    // for text.
    EXPECT_EQ(GetClipboardData(CF_TEXT), text);
    EXPECT_EQ(Rec().Count(WM_RENDERFORMAT, owner), 1);
    // A format the owner does not render gives null, and stays offered.
    EXPECT_FALSE(GetClipboardData(CF_BITMAP));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    // This format was never offered, so there is nobody to ask.
    EXPECT_FALSE(GetClipboardData(CF_DIB));
    CloseClipboard();

    // Emptying tells the owner and frees the rendered block.
    ASSERT_TRUE(OpenClipboard(other));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Rec().Count(WM_DESTROYCLIPBOARD, owner), 1);
    // Emptying makes the window that has the clipboard open the new owner, even though it has put
    // nothing there.
    EXPECT_EQ(GetClipboardOwner(), other);
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
}

TEST_F(ClipboardTest, AnOwnerThatGoesRendersEverythingFirst) {
    UINT korva = RegisterClipboardFormat("KORVA");
    Rec().handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (hwnd == owner && message == WM_RENDERALLFORMATS) {
            // As the program does: open, empty, render what lasts, close.
            EXPECT_TRUE(OpenClipboard(owner));
            // Emptying drops all the earlier promises, CF_OWNERDISPLAY included, so only what is
            // set after this can outlive the window.
            EmptyClipboard();
            SetClipboardData(CF_TEXT, TextBlock("kept"));
            // Still only a promise, made on purpose: it must vanish once the window that could
            // keep it is gone.
            SetClipboardData(korva, HANDLE());
            CloseClipboard();
        }
        return false;
    };
    Offer({CF_TEXT, korva, CF_OWNERDISPLAY});
    DestroyWindow(owner);

    auto order = Rec().Messages(owner);
    // Gives the position of a message in the order received. One that never came gets the end
    // position, so a missing WM_RENDERALLFORMATS fails the comparison below.
    auto at = [&](UINT m) { return std::find(order.begin(), order.end(), m) - order.begin(); };
    EXPECT_LT(at(WM_RENDERALLFORMATS), at(WM_DESTROY));
    EXPECT_EQ(Rec().Count(WM_RENDERALLFORMATS), 1);
    EXPECT_FALSE(GetClipboardOwner());
    // What the owner could still only promise is gone with it.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(korva));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_OWNERDISPLAY));
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "kept");
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
}

TEST_F(ClipboardTest, AnOwnerWithNothingToRenderIsNotAsked) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // The data is real and not a promise, so destroying the owner leaves no rendering to do and
    // the text stays available.
    SetClipboardData(CF_TEXT, TextBlock("ready"));
    CloseClipboard();
    DestroyWindow(owner);
    EXPECT_EQ(Rec().Count(WM_RENDERALLFORMATS), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardTest, EmptyingFreesEachFormatItsWay) {
    HDC screen = GetDC(HWND());
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(HWND(), screen);
    HDC meta = CreateMetaFile(nullptr);
    MoveTo(meta, 0, 0);
    LineTo(meta, 10, 10);
    HMETAFILE mf = CloseMetaFile(meta);
    // The block holds a handle to the metafile, so freeing this format takes two steps: the
    // metafile itself, then the block around it.
    HGLOBAL pict = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    auto* p = static_cast<METAFILEPICT*>(GlobalLock(pict));
    *p = METAFILEPICT{MM_ANISOTROPIC, 1000, 500, mf};
    GlobalUnlock(pict);
    HGLOBAL priv = TextBlock("private");

    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), HANDLE(bitmap));
    SetClipboardData(CF_METAFILEPICT, pict);
    SetClipboardData(CF_DSPTEXT, TextBlock("Table One"));
    SetClipboardData(CF_PRIVATEFIRST, priv);
    // Setting a format again replaces (and frees) its data.
    SetClipboardData(CF_TEXT, TextBlock("first"));
    SetClipboardData(CF_TEXT, TextBlock("second"));
    EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "second");
    std::vector<UINT> formats;
    // Enumeration starts from 0 and ends when 0 comes back.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        formats.push_back(f);
    // Formats come in the order in which they were first set, not by number, and replacing the
    // text adds no second entry.
    EXPECT_EQ(formats, (std::vector<UINT>{CF_BITMAP, CF_METAFILEPICT, CF_DSPTEXT, CF_PRIVATEFIRST,
                                          CF_TEXT}));
    EXPECT_EQ(CountClipboardFormats(), 5);
    EmptyClipboard();
    CloseClipboard();

    BITMAP info;
    // GetObject returns 0 because emptying deleted the bitmap along with the format.
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0);
    // Private data is the owner's to free on WM_DESTROYCLIPBOARD.
    EXPECT_EQ(LiveGlobalBlocks(), blocks + 1);
    GlobalFree(priv);
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
}

TEST_F(ClipboardTest, OneWindowAtATimeAndOnlyWhileOpen) {
    // With the clipboard closed, emptying, setting and closing all fail.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(SetClipboardData(CF_TEXT, HANDLE()));
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(owner));
    // A second window is refused while another has the clipboard open, and the refusal does not
    // change who has it.
    EXPECT_FALSE(OpenClipboard(other));
    EXPECT_EQ(GetOpenClipboardWindow(), owner);
    EXPECT_EQ(EnumClipboardFormats(0), 0);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(other));
    // Destroying the window that has it open closes the clipboard.
    DestroyWindow(other);
    EXPECT_FALSE(GetOpenClipboardWindow());
    EXPECT_TRUE(OpenClipboard(owner));
    CloseClipboard();
}

TEST_F(ClipboardTest, RegisteredFormatsShareOneNumberPerNameWhateverTheCase) {
    UINT korva = RegisterClipboardFormat("KORVA");
    // Registered formats are numbered from 0xC000 up, which keeps them apart from the predefined
    // ones.
    EXPECT_GE(korva, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("korva"), korva);
    UINT link = RegisterClipboardFormat("Link");
    EXPECT_NE(link, korva);
    char name[32];
    // The length leaves out the terminator, and the spelling is that of the first registration,
    // not the later "korva".
    EXPECT_EQ(GetClipboardFormatName(korva, name, sizeof name), 5);
    EXPECT_STREQ(name, "KORVA");
    // A buffer of 3 has room for two characters and the terminator.
    EXPECT_EQ(GetClipboardFormatName(link, name, 3), 2);
    EXPECT_STREQ(name, "Li");
    // Predefined formats have no registered name to return.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    EXPECT_EQ(RegisterClipboardFormat(""), 0);
    // A name may have 1 to 255 characters: the empty one and 256 are refused, 255 is accepted.
    EXPECT_EQ(RegisterClipboardFormat(std::string(256, 'x').c_str()), 0);
    EXPECT_NE(RegisterClipboardFormat(std::string(255, 'x').c_str()), 0);
}

TEST_F(ClipboardTest, TheOwnerPaintsItsOwnerDisplayIntoTheViewer) {
    HWND viewer = Frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Viewer");
    // Nobody offers CF_OWNERDISPLAY yet, so there is nothing to paint and the call reports it.
    EXPECT_FALSE(win16::PaintClipboardOwnerDisplay(viewer));
    RECT painted{};
    Rec().handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (hwnd != owner || message != WM_PAINTCLIPBOARD)
            return false;
        EXPECT_EQ(HWND(static_cast<DWORD>(wParam)), viewer);
        // lParam carries a global handle to the PAINTSTRUCT, not a pointer, so the owner must lock
        // it to read it and unlock it when done.
        HGLOBAL block(static_cast<DWORD>(lParam));
        auto* ps = static_cast<PAINTSTRUCT*>(GlobalLock(block));
        painted = ps->rcPaint;
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(ps->hdc, &ps->rcPaint, red);
        DeleteObject(red);
        GlobalUnlock(block);
        return true;
    };
    Offer({CF_OWNERDISPLAY});
    // Lets pending messages finish first, so that the invalidation after it alone decides what the
    // owner is asked to paint: the whole client area.
    win16::testing::RunUntilIdle();
    InvalidateRect(viewer, nullptr, TRUE);
    EXPECT_TRUE(win16::PaintClipboardOwnerDisplay(viewer));
    RECT client;
    GetClientRect(viewer, &client);
    EXPECT_EQ(painted, client);
    EXPECT_EQ(win16::testing::ClientPixel(viewer, 5, 5), RGB(255, 0, 0));
    // The block that carried the PAINTSTRUCT was only lent for the message and must be gone by
    // now.
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
}

// CF_TEXT meets the desktop's clipboard only while the SDL2 display runs. SDL's dummy video
// driver keeps a clipboard of its own, which stands for the desktop's here; the test reaches
// SDL through the library the layer already loaded.
TEST_F(ClipboardTest, TextGoesToAndComesFromTheDesktopUnderSdl) {
    using SetText = int (*)(const char*);
    using GetText = char* (*)();
    using Free = void (*)(void*);
    // RTLD_DEFAULT searches the libraries already loaded, so the test talks to the same SDL, with
    // the same clipboard, as the layer does.
    auto sdlSet = reinterpret_cast<SetText>(dlsym(RTLD_DEFAULT, "SDL_SetClipboardText"));
    auto sdlGet = reinterpret_cast<GetText>(dlsym(RTLD_DEFAULT, "SDL_GetClipboardText"));
    auto sdlFree = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "SDL_free"));
    ASSERT_TRUE(sdlSet && sdlGet && sdlFree);
    auto desktop = [&] {
        char* t = sdlGet();
        std::string s = t ? t : "";
        // SDL allocates the text it returns, so it must be released with SDL's own free.
        sdlFree(t);
        return s;
    };

    // Headless: the desktop's clipboard is left alone.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock("headless"));
    CloseClipboard();

    // SDL reads this variable when its video starts, so it must be set before UseRealDisplay.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A destructor does the cleanup so that it also runs when the test is skipped or an ASSERT
    // leaves early. The desktop is reset before the variable is removed.
    struct BackToHeadless {
        ~BackToHeadless() {
            win16::testing::ResetDesktop(640, 480);
            unsetenv("SDL_VIDEODRIVER");
        }
    } closer;
    if (!win16::testing::UseRealDisplay())
        GTEST_SKIP() << "SDL2 cannot open a window";
    EXPECT_NE(desktop(), "headless");

    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock("Caf\xE9 \x80"
                                        "5\r\nline two"));
    CloseClipboard();
    // Code page 1252 becomes UTF-8 and CR LF becomes LF: 0xE9 turns into C3 A9, and 0x80, the euro
    // sign, into E2 82 AC.
    EXPECT_EQ(desktop(),
              "Caf\xC3\xA9 \xE2\x82\xAC"
              "5\nline two");
    // Display text stands in for text that a program does not offer (a table it copied).
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_DSPTEXT, TextBlock("Table PARTS"));
    CloseClipboard();
    EXPECT_EQ(desktop(), "Table PARTS");

    // Another program copies: it owns the clipboard now and our owner is told.
    int told = Rec().Count(WM_DESTROYCLIPBOARD, owner);
    sdlSet("from outside\nA \xE2\x80\x9Cquote\xE2\x80\x9D \xF0\x9F\x98\x80");
    // No message loop runs after the outside copy, so this query itself has to notice the new text
    // and tell the old owner.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(Rec().Count(WM_DESTROYCLIPBOARD, owner), told + 1);
    EXPECT_FALSE(GetClipboardOwner());
    ASSERT_TRUE(OpenClipboard(other));
    // On the way in LF becomes CR LF, the curly quotes become 0x93 and 0x94, and the emoji, which
    // code page 1252 lacks, becomes a single '?'.
    EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "from outside\r\nA \x93quote\x94 ?");
    CloseClipboard();
    // Text already taken is not taken again.
    EXPECT_TRUE(OpenClipboard(other));
    CloseClipboard();
    EXPECT_EQ(Rec().Count(WM_DESTROYCLIPBOARD), told + 1);
}

}  // namespace
}  // namespace win16::test

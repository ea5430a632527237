// A fresh headless desktop for each test, and a window class that records its messages.
#pragma once

#include <win16/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace win16::test {

// Gives each test a fresh desktop and windows that write down the messages they receive.
// UserTest::SetUp registers two classes sharing RecordingProc, which logs to the single Recorder
// behind Rec() and then lets the test's handler or DefWindowProc answer. Tests create windows with
// Frame and Child and query the log afterwards. The Recorder outlives a test, so it is emptied
// both before and after.
struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message a recording window gets, in order; `handler` may answer one instead of
// DefWindowProc (return true with the result in `result`).
struct Recorder {
    std::vector<Logged> log;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> handler;

    // A null hwnd selects the messages of all windows.
    std::vector<UINT> Messages(HWND hwnd = HWND()) const {
        std::vector<UINT> out;
        for (const Logged& l : log)
            if (!hwnd || l.hwnd == hwnd)
                out.push_back(l.message);
        return out;
    }
    int Count(UINT message, HWND hwnd = HWND()) const {
        int n = 0;
        for (const Logged& l : log)
            if (l.message == message && (!hwnd || l.hwnd == hwnd))
                ++n;
        return n;
    }
    // The pointer leads into log, so the next recorded message may invalidate it.
    const Logged* Last(UINT message) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->message == message)
                return &*it;
        return nullptr;
    }
};

inline Recorder& Rec() {
    static Recorder r;
    return r;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the handler runs, so messages the handler answers are recorded too.
    Rec().log.push_back(Logged{hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (Rec().handler && Rec().handler(hwnd, message, wParam, lParam, result))
        return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class UserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        Rec() = Recorder{};
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        // A system colour given as a class brush is its index plus one.
        wc.hbrBackground = HBRUSH(DWORD{COLOR_WINDOW + 1});
        wc.lpszClassName = "Rec";
        wc.cbWndExtra = 8;
        ASSERT_NE(RegisterClass(&wc), 0);
        // Without CS_DBLCLKS a quick second click arrives as another plain button press.
        WNDCLASS plain = wc;
        plain.style = 0;
        plain.lpszClassName = "RecPlain";
        ASSERT_NE(RegisterClass(&plain), 0);
    }
    void TearDown() override {
        win16::testing::ResetDesktop(640, 480);
        Rec() = Recorder{};
    }

    HWND Frame(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, LPCSTR title = "Frame") {
        return CreateWindow("Rec", title, style, 20, 20, 300, 200, HWND(), HMENU(), HINSTANCE(),
                            nullptr);
    }
    HWND Child(HWND parent, int id, int x, int y, int cx, int cy,
               DWORD style = WS_CHILD | WS_VISIBLE, LPCSTR cls = "Rec") {
        // For a child window the menu argument carries the control's id.
        return CreateWindow(cls, "", style, x, y, cx, cy, parent, HMENU(DWORD(id)), HINSTANCE(),
                            nullptr);
    }
};

}  // namespace win16::test

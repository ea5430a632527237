// USER: the cost of the queue, of routing input through a window tree and of repainting.
#include <win16/testing.h>
#include <windows.h>

#include <benchmark/benchmark.h>

namespace {

// WM_PAINT has to go through BeginPaint and EndPaint: BeginPaint validates the update region, and
// without that the message would keep coming back.
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Rectangle(dc, 2, 2, 40, 20);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

HWND Desktop(int children) {
    win16::testing::ResetKernel();
    win16::testing::ResetDesktop(1024, 768);
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    // A class brush may be a system colour number plus one; the addition keeps colour 0 apart from
    // a null brush.
    wc.hbrBackground = HBRUSH(DWORD{COLOR_WINDOW + 1});
    wc.lpszClassName = "Bench";
    RegisterClass(&wc);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    AppendMenu(bar, MF_STRING, 2, "&Edit");
    HWND frame =
        CreateWindow("Bench", "Bench",
                     WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE | WS_CLIPCHILDREN,
                     0, 0, 800, 600, HWND(), bar, HINSTANCE(), nullptr);
    // Children lie ten to a row, 70 apart across and 50 down: i = 23 lands at (210, 100) with id
    // 24.
    for (int i = 0; i < children; ++i)
        CreateWindow("Bench", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, (i % 10) * 70,
                     (i / 10) * 50, 60, 40, frame, HMENU(DWORD(i + 1)), HINSTANCE(), nullptr);
    // Drains what window creation left behind, so the timed loops start from a settled queue.
    win16::testing::RunUntilIdle();
    return frame;
}

void BM_PostPeekDispatch(benchmark::State& state) {
    HWND frame = Desktop(0);
    MSG m;
    for (auto _ : state) {
        // PM_REMOVE takes the message out again, so the queue does not grow from one iteration to
        // the next.
        PostMessage(frame, WM_USER, 0, 0);
        PeekMessage(&m, HWND(), 0, 0, PM_REMOVE);
        DispatchMessage(&m);
    }
}
BENCHMARK(BM_PostPeekDispatch);

void BM_MouseMoveOverChildren(benchmark::State& state) {
    HWND frame = Desktop(static_cast<int>(state.range(0)));
    int x = 0;
    for (auto _ : state) {
        // Client x runs from 5 to 604 at y 30, inside the first row of children, so the pointer
        // crosses children and the gaps between them.
        win16::testing::MouseMove(win16::testing::ClientPoint(frame, 5 + (x++ % 600), 30));
        win16::testing::RunUntilIdle();
    }
}
BENCHMARK(BM_MouseMoveOverChildren)->Arg(1)->Arg(50);

void BM_RepaintFrame(benchmark::State& state) {
    HWND frame = Desktop(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // SWP_FRAMECHANGED has the frame recalculated and redrawn although neither size nor place
        // changes; InvalidateRect then adds the client area.
        SetWindowPos(frame, HWND(), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        InvalidateRect(frame, nullptr, TRUE);
        win16::testing::RunUntilIdle();
    }
}
BENCHMARK(BM_RepaintFrame)->Arg(0)->Arg(50);

}  // namespace

// The canvas window's gestures and the program's tool switch.
//
// The canvas runs the mouse gestures of the current tool: a press, a drag beyond the threshold
// or a press-and-hold (timer 1), and the release; the multi-step shapes span several presses.
// Escape, the right button and every menu command end a gesture through EndGesture. All
// feedback is drawn with R2_NOTXORPEN and removed by drawing it again.
#pragma once

#include <windows.h>

struct DrawSettings;
struct ToolGesture;

inline constexpr UINT CANVAS_TIMER = 1;
inline constexpr UINT CANVAS_TIMER_MS = 150;
inline constexpr int DRAG_THRESHOLD = 4;  // device pixels, along either axis

// Ends or cancels the gesture in progress and removes its feedback: a multi-step shape is
// finished from its collected points when the button is up and dropped while it is down; a
// band, an outline or a shape being dragged is erased. 1 when there was nothing to end, else 0.
int EndGesture(HWND hwnd, POINT point, bool erase);

// Applies the current view to the DC.
void PrepareCanvasDC(HDC dc);

// A DC of the canvas window (the screen's while there is no canvas yet), released when it
// goes: in device units, or with view `viewIndex` of the view history applied.
class CanvasDC {
  public:
    CanvasDC();
    explicit CanvasDC(int viewIndex);
    ~CanvasDC();
    CanvasDC(const CanvasDC&) = delete;
    CanvasDC& operator=(const CanvasDC&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

// What painting on the canvas takes from the program: the preference flags and the font table.
DrawSettings CanvasDrawSettings();

// The crosshair: two XOR lines across the canvas through the pointer. In R2_NOTXORPEN on `dc`
// (0: a canvas DC): the crosshair at `last` is removed unless `last` is (0, 0); with `draw` the
// point (x, y) becomes the crosshair's point (CrosshairPoint) and it is drawn there. The canvas
// moves it with the pointer while CrosshairShown is set.
void DrawCrosshair(HWND canvas, HDC dc, POINT last, int y, int x, bool draw);

// The tool switch of the tool box, the Draw menu, Esc, F2 and the right button: from the
// current tool to `tool`, and back to the tool Esc returns to.
void SwitchTool(int tool);
void SwitchToSavedTool();
// The corner size (device pixels) of new rounded rectangles, kept in logical units too under
// the base view.
void SetCanvasCornerSize(int width, int height);
// The tool Esc, F2 and a right-button release go back to.
WORD SavedTool();
// A drawing closed: the Selector becomes the tool (its button and menu item with it) and the
// tool Esc goes back to.
void SwitchToSelectorOnClose();

// Start-up: the eighteen tool buttons as children of the frame (hidden, laid out by the frame),
// wired to the program's tool switch. 0 when one cannot be made.
BOOL CreateProgramToolButtons(HINSTANCE instance);

// The gesture geometry and points of the canvas (device units), for the frame and for tests.
const ToolGesture& CanvasGesture();

// The canvas's dot grid and page boundaries, snapping the pointer to the grid, the rulers along
// the canvas's top and left edges with their position markers, scrolling the drawing with the
// frame's scroll bars, and the Grid / Rulers dialog.
//
// Grid lines are counted from each page's origin: the page is the printable page the printing
// keeps (Page in view.h), the unit the inch or the centimetre (RulerGrid.flags VIEW_INCHES), and
// the spacing one unit divided by the grid divisions. Device points are those of the canvas.
#pragma once

#include "app/canvas.h"

#include <kstore/drawing.h>
#include <windows.h>

// Bit of statusFlags: snapping on.
inline constexpr BYTE STATUS_SNAP_ON = 0x20;
// A point moves forward to the next grid line only within this fraction of the spacing.
inline constexpr double SNAP_FRACTION = 3.0;
inline constexpr double CENTIMETRES_PER_INCH = 2.54;
// Ruler divisions allowed per unit, and grid divisions.
inline constexpr int MAX_RULER_DIVISIONS_INCH = 32;
inline constexpr int MAX_RULER_DIVISIONS_CM = 10;
inline constexpr int MAX_GRID_DIVISIONS = 16;
// The scroll range of both frame scroll bars.
inline constexpr int SCROLL_RANGE = 1000;
// The raster operation that inverts the destination under the black dots of a one-bit strip and
// leaves it alone elsewhere (DSxn).
inline constexpr DWORD ROP_DSXN = 0x00990066;

// ---- Units ---------------------------------------------------------------------------------

// The canvas's logical units per inch along x (axis 0) or y (axis 1): the screen's pixels per
// inch in logical units of the base view.
int UnitsPerInch(int axis);
// One ruler and grid unit (inch or centimetre) in logical units along the axis.
double UnitLength(int axis);
// A length in the drawing's dimension units (Dimensions: so many units per inch or centimetre
// of drawing) as logical units along the axis, truncated; 0 while the scale is not positive.
int UnitsToDevice(int axis, double value);
// The printable page's logical width (axis 0) or height (axis 1).
int PageExtent(int axis);
// Divisions reduced for legibility: halved while a division would be under 3 pixels of the
// unit's `unitPixels`, or while there is a single division; never below 1.
int ReduceDivisions(int unitPixels, int divisions);

// ---- Snapping ------------------------------------------------------------------------------

// The device point (x, y) snapped to the grid. `dc` maps logical to device units (0: a canvas
// DC under the current view). Absolute snapping counts grid lines from each page's origin;
// relative snapping from the device point `reference`.
POINT SnapToGrid(HDC dc, POINT reference, int y, int x, bool absolute);
// SnapToGrid with absolute snapping on the canvas; the canvas's pending mouse messages are
// dropped and the mouse cursor is moved to the result, which is returned.
POINT SnapCursorToGrid(HWND canvas, POINT point);
// The point of a move or shape drag. Without snapping it stays and 1 is returned. Otherwise the
// first call of a drag (`firstSnap` 0) snaps relative to the anchor point, keeps the result and
// sets `firstSnap`; later calls snap relative to the kept point and return 0 (draw nothing) when
// the result is the kept point. `point` receives the snapped point.
BOOL SnapDragPoint(HWND canvas, POINT& point, WORD& firstSnap);
// The same for handle drags (its own kept point); `logical` receives the result in logical
// units of the current view.
BOOL SnapHandlePoint(HWND canvas, POINT& point, WORD& firstSnap, POINT& logical);

// ---- Painting ------------------------------------------------------------------------------

// The grid dots on the canvas DC `dc` (under the current view) in the visible pages: nothing
// when one unit measures under 6 pixels across or down.
void PaintGrid(HWND canvas, HDC dc);
// Lines at every page boundary across the visible drawing area, with the DC's current pen.
void PaintPageBounds(HDC dc);
// Lowers the right and bottom of a device rectangle to the device position of logical
// (32767, 32767) under the DC's mapping, the farthest point a 16-bit drawing can reach.
void ClampToLogicalRange(HDC dc, RECT& rect);

// ---- Rulers --------------------------------------------------------------------------------

// Length in pixels of tick i (1 to d) of a unit with d divisions; 30 at the unit's end.
int RulerTickHeight(int i, int divisions);
// Paints a ruler `length` pixels long on `dc`: ticks from the inner edge (the bottom of the
// horizontal ruler, the right of the vertical one) for the units of every page under the current
// view, where the canvas's device 0 lies at ruler pixel `shift`.
void PaintRuler(HDC dc, bool horizontal, int length, int shift);
// The ruler windows: painted ticks and numbers; a button press captures the mouse until it is
// released.
LRESULT KRV_RULER_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the pointer-position markers of both rulers to the canvas point. Without `draw` only the
// old markers are erased and the kept point becomes (0, 0).
void MoveRulerMarkers(HWND canvas, POINT point, bool draw);
// The kept marker point, (0, 0) when none is drawn.
POINT RulerMarkerPoint();

// ---- Scrolling -----------------------------------------------------------------------------

// The frame's WM_HSCROLL and WM_VSCROLL: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN and
// SB_THUMBPOSITION (the thumb in the low word of lParam) move the view origin, scroll the
// canvas and the matching ruler.
void OnHScroll(int code, LPARAM lParam);
void OnVScroll(int code, LPARAM lParam);
// Places the frame's scroll box of `bar` for the view origin and the visible extent (logical
// units) and returns the position.
int SetScrollPositions(int bar, int origin, int visibleExtent, bool redraw);
// The position of the frame's scroll box of `bar` (SB_HORZ or SB_VERT), 0 without a frame.
int ScrollPosition(int bar);
// The visible width (axis 0) or height of the canvas in logical units: one page in page view.
int VisibleExtent(int axis);

// ---- Grid / Rulers dialog ------------------------------------------------------------------

// Dialog "ViewRuler": edits a copy of RulerGrid and on OK stores it and repaints what changed.
BOOL KRV_VIEWRULER_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// What a change of the settings repaints: the canvas when the grid changed and is shown, each
// ruler when its divisions changed and the rulers are shown (a change of unit changes all);
// with Show Position off the markers are erased and both rulers repainted.
inline constexpr int REPAINT_CANVAS = 0x01;
inline constexpr int REPAINT_HORIZONTAL_RULER = 0x02;
inline constexpr int REPAINT_VERTICAL_RULER = 0x04;
inline constexpr int REPAINT_MARKERS = 0x08;
int GridRulerRepaints(const RulerGridSettings& before, const RulerGridSettings& after);
// View > Grid/Rulers: runs the dialog modally.
void GridRulersCommand(HWND frame);

// The canvas window: the drawing shown under the current view, the gestures of the current tool
// and the program's tool switch.
#include "app/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "app/adapter.h"
#include "app/document.h"
#include "app/fontdialog.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/handles.h"
#include "app/help.h"
#include "app/messages.h"
#include "app/objectwalk.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/status.h"
#include "app/textedit.h"
#include "app/undo.h"
#include "app/view.h"
#include "data/attach.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
#include "draw/preferences.h"
#include "draw/printer.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "draw/toolbox.h"
#include "draw/tools.h"
#include "exchange/clipformats.h"
#include "exchange/paste.h"
#include "resources/korva_ids.h"

namespace {

// The gesture's device geometry and points, and the tool switch; program data that lives from
// start-up (CreateProgramToolButtons) to the next start-up.
ToolGesture gesture;
// Part of it duplicates fields of Wnd. LoadToolWords and StoreToolWords are installed as its load
// and store callbacks to copy those in and out; savedTool and cursorZoom are not among the copied
// words.
ToolSwitch tools;
// Set after the first snapped point of a drag; cleared at every press.
WORD firstSnap = 0;

// Passed along with MSG_INTERNAL_ERROR when SetTimer fails, so that the message can tell where it
// arose.
constexpr int MESSAGE_CONTEXT_TIMER = 29;
constexpr BYTE STATUS_PAGE_BOUNDS = 0x40;  // statusFlags: page boundaries shown

// Keeps the low 16 bits as a signed value. With the mouse captured and two pixels left of the
// canvas, LOWORD gives 65534, which becomes -2 here.
std::int16_t s16(int v) {
    return std::int16_t(v);
}

WORD CurrentSelectionKind() {
    const SelectionList* selection = GetSelection();
    return selection ? selection->kind : WORD(SELECTION_NONE);
}

HWND Canvas() {
    return Wnd ? Wnd->canvasWindow : HWND{};
}

// The selection kinds that have no object to put handles around. Painting uses this to leave the
// handles alone, and TextToolPress uses it to tell that a press may start a new text.
bool KeepsHandlesHidden(WORD kind) {
    return kind == SELECTION_NONE || kind == SELECTION_TABLE || kind == SELECTION_NO_OBJECTS;
}

// Empties the selection and takes what showed it off the screen: the handles and the
// inverted rectangle of the last Shift-click.
void ClearSelectionShown() {
    // The handles and the mark go before ClearSelection, while the selection still has the
    // rectangle they were drawn from. Inverting markRect a second time restores the pixels, and
    // emptying it afterwards keeps the next call from inverting them again.
    HideSelectionHandles();
    if (!IsRectEmpty(&Wnd->markRect)) {
        CanvasDC dc(ViewIndex);
        InvertRect(dc, &Wnd->markRect);
        Wnd->markRect = RECT{};
    }
    ClearSelection();
}

// What the last band step measured goes to the status bar.
void ShowGestureStatus() {
    // Field 0 means that nothing was measured. Resetting the status after the update sends each
    // measurement once.
    if (gesture.status.field != 0) {
        StatusBarUpdate(gesture.status.field, gesture.status.a, gesture.status.b, 0);
        gesture.status = ToolStatus{};
    }
}

// The window block keeps the gesture's device geometry too.
void MirrorGesture() {
    // The copy goes one way, from gesture to Wnd. It has to follow a change of the points and come
    // before calls such as PasteAtPoint and DropTableSymbol, which are handed only the window.
    Wnd->anchorPoint = gesture.anchorPoint;
    Wnd->pressPoint = gesture.pressPoint;
    Wnd->lastPoint = gesture.lastPoint;
    Wnd->rubberRect = gesture.rubberRect;
    Wnd->pasteRect = gesture.pasteRect;
}

void LoadToolWords() {
    if (!Wnd) {
        return;
    }
    // A frame that does not exist yet gives a null menu; the other words are taken from the window
    // block as they stand.
    tools.menu = Wnd->frameWindow ? GetMenu(Wnd->frameWindow) : HMENU{};
    tools.canvas = Wnd->canvasWindow;
    for (int i = 0; i < TOOL_COUNT; ++i) {
        tools.buttons[i] = Wnd->toolButtons[i];
    }
    tools.currentToolButton = Wnd->currentToolButton;
    tools.currentTool = Wnd->gesture.currentTool;
    tools.previousTool = Wnd->gesture.previousTool;
    tools.textOpen = Wnd->gesture.textOpen;
    tools.moveActive = Wnd->gesture.moveActive;
    tools.cursorArrow = Wnd->cursorArrow;
    tools.cursorIBeam = Wnd->cursorIBeam;
    tools.canvasCursor = Wnd->canvasCursor;
}

void StoreToolWords() {
    if (!Wnd) {
        return;
    }
    Wnd->currentToolButton = tools.currentToolButton;
    Wnd->gesture.currentTool = tools.currentTool;
    Wnd->gesture.previousTool = tools.previousTool;
    // The switch only ever closes a text (the editor closes it first), never opens one.
    Wnd->gesture.textOpen = tools.textOpen && Wnd->gesture.textOpen;
    // These words are written back as the switch left them, unlike textOpen above, which can only
    // go from set to clear.
    Wnd->gesture.moveActive = tools.moveActive;
    Wnd->canvasCursor = tools.canvasCursor;
}

bool IsTextTool(int tool) {
    return tool == TOOL_TEXT || tool == TOOL_TEXT_BLOCKS;
}

// A range test: it relies on the shape tools having consecutive ids from TOOL_ARC to TOOL_SQUARE.
// An id added inside that range is treated as a creation tool by the mouse code.
bool IsCreationTool(int tool) {
    return tool >= TOOL_ARC && tool <= TOOL_SQUARE;
}

// The tools whose shape is one drag from the press to the release.
bool IsSingleDragTool(int tool) {
    // Tools that collect several points, such as the polyline, curve, pie and parabola, fall to
    // the default. EndGesture takes those off through trackState instead.
    switch (tool) {
        case TOOL_ARC:
        case TOOL_CIRCLE:
        case TOOL_ELLIPSE:
        case TOOL_HORZ_VERT_LINE:
        case TOOL_LINE:
        case TOOL_ROUND_RECTANGLE:
        case TOOL_RECTANGLE:
        case TOOL_SQUARE:
            return true;
        default:
            return false;
    }
}

// Zoom Area is recognised by previousTool, not by currentTool, so the mouse handlers ask this
// beside their tests of the current tool.
bool ZoomArmed() {
    return Wnd->gesture.previousTool == TOOL_ZOOM_AREA;
}

WORD CurrentTool() {
    return Wnd->gesture.currentTool;
}

// Only two corners are converted. Depending on the direction of the view's axes they can come out
// swapped, so the result is normalized before anyone tests points against it.
RECT DeviceRect(HDC viewDC, const RECT& logical) {
    POINT p[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    LPtoDP(viewDC, p, 2);
    RECT r{p[0].x, p[0].y, p[1].x, p[1].y};
    NormalizeRect(r, r);
    return r;
}

// The inverse of DeviceRect, normalized for the same reason. It also accepts a drag rectangle
// whose corners are not yet in order.
RECT LogicalRect(HDC viewDC, const RECT& device) {
    POINT p[2] = {{device.left, device.top}, {device.right, device.bottom}};
    DPtoLP(viewDC, p, 2);
    RECT r{p[0].x, p[0].y, p[1].x, p[1].y};
    NormalizeRect(r, r);
    return r;
}

// Not normalized: a drag from (200,150) up to (50,40) gives left 200 and right 50. Callers put it
// in order themselves or pass it through LogicalRect.
RECT DragRect() {
    return {gesture.pressPoint.x, gesture.pressPoint.y, gesture.lastPoint.x, gesture.lastPoint.y};
}

NewObjectLook LookOfNewObjects() {
    NewObjectLook look;
    look.penStyle = Wnd->newPen.style;
    look.penWidth = std::int16_t(Wnd->newPen.width);
    look.penColor = Wnd->newPen.color;
    look.fillStyle = Wnd->newFillStyle;
    look.fillColor = Wnd->newFillColor;
    look.background = Wnd->newBackground;
    return look;
}

// Used as a one-shot hold timer: OnTimer kills it when it fires, and a drag or a release kills it
// earlier. If it cannot be started the user gets a message and the press goes on without a hold
// step.
void StartTimer(HWND hwnd) {
    if (!SetTimer(hwnd, CANVAS_TIMER, CANVAS_TIMER_MS, nullptr)) {
        ShowMessage(Wnd->frameWindow, MSG_INTERNAL_ERROR, MESSAGE_CONTEXT_TIMER);
    }
}

// Makes the tool's object from the gesture: the band goes, the object is drawn, appended on top
// of the drawing and recorded for undo.
void FinishShape(int tool) {
    ClearSelectionShown();
    CanvasDC device;
    CanvasDC view(ViewIndex);
    // Two DCs are needed: the band was drawn in device pixels, while the finished object is drawn
    // under the current view.
    DrawingObject* object =
        FinishDrawTool(device, view, gesture, tool, Wnd->objects, gesture.lastPoint,
                       LookOfNewObjects(), CanvasDrawSettings());
    // A null result means that no object was made, so the document is not marked as modified and
    // undo gets no entry.
    if (object) {
        SetModified();
        UndoData undo;
        undo.object = object;
        RecordUndo(UNDO_NEW_OBJECT, undo);
    }
}

// Takes a shape being made off the screen and drops its points.
void CancelShape(int tool) {
    CanvasDC device;
    // A curve has no single band to take off here; it is erased below with the other collected
    // shapes.
    if (tool != TOOL_CURVE) {
        TrackShape(device, gesture, tool, gesture.lastPoint, true);
    }
    // A polyline or freehand shape passes through both steps: first its current band, then
    // everything collected so far. trackState has to be 3 before the call, since TrackShape reads
    // it from the gesture.
    if (tool == TOOL_CURVE || tool == TOOL_POLYLINE || tool == TOOL_FREEHAND) {
        gesture.trackState = 3;  // the whole collected shape
        TrackShape(device, gesture, tool, gesture.lastPoint, true);
    }
    // The points are dropped only after the erasing above, which draws from them. With trackState
    // back at 0 the next press starts a new shape instead of continuing this one.
    FreePointBuffer(gesture.buffer);
    gesture.curveFixed.clear();
    gesture.curveBand.clear();
    gesture.curveBandCount = 0;
    gesture.bandShown = false;
    gesture.trackState = 0;
}

// The dotted outline of a press-and-hold move, starting at the device rectangle.
void StartMoveOutline(const RECT& device) {
    // The anchor must already be final, snapped if need be, because both the empty pasteRect and
    // the first outline are taken from it.
    gesture.rubberRect = device;
    const POINT a = gesture.anchorPoint;
    gesture.pasteRect = {a.x, a.y, a.x, a.y};  // nothing shown yet
    CanvasDC dc;
    XorMoveOutline(dc, gesture, a, false);
}

// Paste mode: the press shows the outline of what would be pasted, its top-left at the press
// (on the grid when snapping); it follows the mouse like a move until the button comes up.
void BeginPasteOutline(HWND hwnd) {
    // The measured rectangle is shifted by the anchor after snapping. One of (0,0,80,30) with the
    // anchor at (100,50) becomes (100,50,180,80).
    RECT outline = MeasureClipboardPaste(hwnd);
    if (statusFlags & STATUS_SNAP_ON) {
        gesture.anchorPoint = SnapCursorToGrid(hwnd, gesture.anchorPoint);
    }
    OffsetRect(&outline, gesture.anchorPoint.x, gesture.anchorPoint.y);
    // Set without waiting for the hold timer, so the next mouse move already goes to the move
    // branch of OnMouseMove.
    Wnd->gesture.moveActive = 1;
    StartMoveOutline(outline);
    MirrorGesture();
}

// The current table's template symbol, or null.
const DrawingObject* CurrentTemplate() {
    const KceTable* table = CurrentDocument ? CurrentDocument->GetCurrentTable() : nullptr;
    return table ? table->prototype : nullptr;
}

// The outline of the current table's template symbol with its top-left at the device point.
RECT TemplateOutlineAt(const DrawingObject& prototype, POINT device) {
    // The shift is made in logical units so that the symbol keeps its size under the view. A
    // template at (10,20,110,70) with the corner at (300,200) moves by (290,180) to
    // (300,200,400,250), and only then is converted to device units.
    CanvasDC view(ViewIndex);
    POINT corner = device;
    DPtoLP(view, &corner, 1);
    RECT logical = prototype.rect;
    OffsetRect(&logical, corner.x - logical.left, corner.y - logical.top);
    return DeviceRect(view, logical);
}

// Table mode: holding the button shows where the template symbol will be dropped.
void BeginTemplateMove() {
    // BeginMoveDrag has already set moveActive. Clearing it when there is no template keeps the
    // release from taking the drop branch in FinishGesture.
    const DrawingObject* prototype = CurrentTemplate();
    if (!prototype) {
        Wnd->gesture.moveActive = 0;
        return;
    }
    if (statusFlags & STATUS_SNAP_ON) {
        gesture.anchorPoint = SnapCursorToGrid(Canvas(), gesture.anchorPoint);
    }
    StartMoveOutline(TemplateOutlineAt(*prototype, gesture.anchorPoint));
}

// Timer 1 with the Selector: holding the button starts a move of what lies under the press.
void BeginMoveDrag() {
    GestureWords& words = Wnd->gesture;
    // Set first and taken back below where the press turns out to have hit nothing that can move.
    words.moveActive = 1;
    SelectionList* selection = GetSelection();
    if (selection && selection->kind == SELECTION_TABLE && !words.pasteMode) {
        BeginTemplateMove();
        return;
    }
    if (CurrentTool() != TOOL_SELECTOR || !selection) {
        return;
    }
    const POINT anchor = gesture.anchorPoint;
    const WORD kind = selection->kind;
    // A group moves as a whole and is grabbed anywhere inside its stored rectangle, also between
    // its objects. A press outside drops the selection and the move with it.
    if (kind == SELECTION_SEVERAL) {
        HideSelectionHandles();
        CanvasDC view(ViewIndex);
        const RECT device = DeviceRect(view, selection->rect);
        if (PtInRect(&device, anchor)) {
            StartMoveOutline(device);
        } else {
            ClearSelectionShown();
            words.moveActive = 0;
        }
        return;
    }
    DrawingObject* hit = nullptr;
    {
        CanvasDC view(ViewIndex);
        // Without a selected object the press is tested against the drawing. With one, a press
        // inside its rectangle keeps that object, even if another lies there as well; only a press
        // outside looks for a different one.
        if (kind == SELECTION_NONE || kind == SELECTION_TABLE || kind == SELECTION_NO_OBJECTS) {
            hit = HitTestObjects(view, Wnd->objects, selection->GetFirst(), anchor);
        } else {
            HideSelectionHandles();
            // PtInRect finds no point in a rectangle whose top equals its bottom, as a horizontal
            // line gives, hence the widened rectangle.
            const RECT device = WidenFlatRect(DeviceRect(view, selection->rect));
            hit = PtInRect(&device, anchor) ? selection->GetFirst()
                                            : HitTestObjects(view, Wnd->objects, nullptr, anchor);
        }
    }
    // Cleared only now, because the search above still reads the selection's first object and
    // rectangle.
    ClearSelectionShown();
    if (!hit) {
        words.moveActive = 0;
        return;
    }
    // The hit becomes the whole selection. ComputeRect must follow Add, since the outline below
    // starts from the stored rectangle.
    selection->Add(hit);
    selection->ComputeRect();
    CanvasDC view(ViewIndex);
    StartMoveOutline(WidenFlatRect(DeviceRect(view, selection->rect)));
}

// The end of a rubber-band drag: the objects inside the band are selected.
void EndBlockSelect() {
    SelectionList* selection = GetSelection();
    {
        // The band is taken off while pressPoint and lastPoint are still the ones it was drawn
        // with; they are put in order afterwards.
        CanvasDC device;
        XorRubberBand(device, gesture, gesture.lastPoint, true);
    }
    // A drag from (200,150) to (50,40) gives the band (50,40,200,150), and the gesture's points
    // become its top-left and bottom-right corners.
    RECT band;
    NormalizeRect(band, DragRect());
    gesture.pressPoint = {band.left, band.top};
    gesture.lastPoint = {band.right, band.bottom};
    if (!selection) {
        return;
    }
    ClearSelectionShown();
    CanvasDC view(ViewIndex);
    // Handles are drawn only if the band caught something; otherwise the selection stays empty.
    if (SelectInRect(view, band, Wnd->objects, *selection, false)) {
        ShowSelectionHandles();
    }
}

// The cases are tested from the most specific to the plainest: a handle drag, a rubber band, a
// press-and-hold move, and finally a click with or without Shift. Each one returns, so a release
// is handled as exactly one of them.
void EndSelectorGesture() {
    GestureWords& words = Wnd->gesture;
    SelectionList* selection = GetSelection();
    const bool selected = selection && selection->GetLength() > 0;
    if (words.handleDrag) {
        SetModified();
        EndResize(Canvas());
        return;
    }
    // A move with nothing selected also counts as a band, since there is nothing to carry.
    if (words.dragStarted && !words.pasteMode && (!words.moveActive || !selected)) {
        EndBlockSelect();
        return;
    }
    if (words.moveActive) {
        {
            CanvasDC device;
            XorMoveOutline(device, gesture, gesture.lastPoint, true);
        }
        // A hold without any movement skips this block: the outline is gone, the objects stay
        // where they were and the handles come back.
        if (words.dragStarted) {
            // The band rectangle becomes the final outline.
            gesture.pressPoint = {gesture.pasteRect.left, gesture.pasteRect.top};
            gesture.lastPoint = {gesture.pasteRect.right, gesture.pasteRect.bottom};
            MirrorGesture();
            // The objects move by the difference between the starting outline in rubberRect and
            // the final one in pasteRect. Shift at the release is passed on as the last argument.
            if (selected) {
                MoveOrDuplicateSelection(Canvas(), Wnd->objects, gesture.rubberRect,
                                         gesture.pasteRect, words.shiftMarking != 0);
            }
        }
        ShowSelectionHandles();
        Wnd->markRect = RECT{};
        return;
    }
    if (words.dragStarted || !selection) {
        return;
    }
    if (words.shiftMarking) {
        // The handles are hidden before the toggle, because adding or removing an object changes
        // the rectangle they stand around.
        HideSelectionHandles();
        CanvasDC view(ViewIndex);
        ToggleObjectSelection(view, Wnd->objects, *selection, gesture.anchorPoint, Wnd->markRect);
    } else {
        // A plain click ends the special tool modes first, then replaces the selection with what
        // lies under the press, or with nothing.
        EndToolModes(tools, *selection, 1);
        ClearSelectionShown();
        CanvasDC view(ViewIndex);
        PickObjectAtPoint(view, Wnd->objects, *selection, gesture.anchorPoint);
    }
    ShowSelectionHandles();
}

// The Zoom Area band: the dragged area becomes the next view; the Selector comes back.
void ZoomToDraggedArea(bool moved) {
    // A click without a drag leaves the view as it is and only brings the Selector back.
    if (moved) {
        {
            CanvasDC device;
            XorRubberBand(device, gesture, gesture.lastPoint, true);
        }
        RECT area;
        {
            // The area is converted under the view in which it was dragged, so this must come
            // before ViewPush changes the view.
            CanvasDC view(ViewIndex);
            area = LogicalRect(view, DragRect());
        }
        // Parts dragged above or left of the drawing's origin are cut off: (-30,-20,400,300)
        // becomes (0,0,400,300).
        area.left = std::max<std::int16_t>(area.left, 0);
        area.top = std::max<std::int16_t>(area.top, 0);
        area.right = std::max<std::int16_t>(area.right, 0);
        area.bottom = std::max<std::int16_t>(area.bottom, 0);
        // ZoomRect has to be set before ViewPush, whose arguments do not carry the area.
        ZoomRect = area;
        ViewPush(false, VIEW_ZOOM);
    }
    SwitchTool(TOOL_SELECTOR);
}

// Tells the document (and so the data tools) that the selection may have changed.
void SelectionChanged() {
    if (CurrentDocument) {
        CurrentDocument->SelectionChanged();
    }
}

// Wraps one point as a span, so the points from index i on are set from a single value.
void SetBufferPoint(int i, POINT p) {
    SetBufferPoints(gesture.buffer, std::span<const POINT>(&p, 1), i);
}

// The button came up: the gesture of the current tool ends or moves on to its next step.
// Attach Area was chosen for the selected formula symbol: the next drag gives its area.
bool AreaDragArmed() {
    // Both conditions are needed: areaMode has no effect on a drag while the selection is anything
    // but a formula.
    return CurrentSelectionKind() == SELECTION_FORMULA && Wnd->gesture.areaMode;
}

// The order of the tests matters. Paste, table and area modes apply whatever the current tool is,
// so they are settled first; the tool itself decides only when none of them took the release.
void FinishGesture() {
    GestureWords& words = Wnd->gesture;
    const WORD tool = CurrentTool();
    // The outline is taken off before pasting, so that its XOR lines do not mix with what the
    // paste draws.
    if (words.pasteMode) {
        CanvasDC device;
        XorMoveOutline(device, gesture, gesture.lastPoint, true);
        MirrorGesture();
        SetModified();
        PasteAtPoint(Canvas());
        SelectionChanged();
        return;
    }
    // moveActive is set by the hold timer, so a click too short for it places no symbol and falls
    // through to the tests below.
    if (CurrentSelectionKind() == SELECTION_TABLE && words.moveActive) {
        MirrorGesture();
        SetModified();
        DropTableSymbol(Canvas());
        return;
    }
    if (AreaDragArmed()) {
        SetModified();
        // The mode is cleared before the drag test, so a plain click also uses it up.
        words.areaMode = 0;
        if (words.dragStarted) {
            {
                CanvasDC device;
                XorRubberBand(device, gesture, gesture.lastPoint, true);
            }
            FinishAttachArea(Canvas(), gesture.pressPoint, gesture.lastPoint);
            // SendMessage returns only after the frame has handled the command, so the
            // recalculation is done before this gesture ends.
            if (preferenceFlags & PREF_AUTO_CALC) {
                SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_RECALCULATE, 0);
            }
        }
        return;
    }
    // A click with a drawing tool that drew nothing gives the Selector back. A nonzero trackState
    // is excluded because the multi-step shapes are built from clicks.
    if (tool != TOOL_SELECTOR && !words.dragStarted && !words.moveActive &&
        gesture.trackState == 0) {
        SwitchTool(TOOL_SELECTOR);
        SelectionChanged();
        return;
    }
    if (ZoomArmed()) {
        ZoomToDraggedArea(words.dragStarted != 0);
        return;
    }
    switch (tool) {
        case TOOL_SELECTOR:
            EndSelectorGesture();
            SelectionChanged();
            break;
        case TOOL_CURVE:
            // In state 1 the newest point follows the mouse, so the release fixes it where the
            // button came up.
            if (gesture.trackState == 1) {
                SetBufferPoint(gesture.buffer.count - 1, gesture.lastPoint);
            } else if (gesture.trackState == 2) {
                // The press in OnButtonDown has already appended a point. With four points, the
                // ending click makes five and this takes it back to four.
                if (gesture.buffer.count > 0) {
                    --gesture.buffer.count;  // the click that ends the curve adds no point
                }
                FinishShape(tool);
            }
            break;
        case TOOL_ELLIPTICAL_ARC:
        case TOOL_PIE:
            // State 1 is the end of the first drag, which gives the box. The shape is finished by
            // a later release, in state 3; a release in state 2 changes nothing.
            if (gesture.trackState == 1) {
                POINT corner = gesture.lastPoint;
                if (tool == TOOL_ELLIPTICAL_ARC) {
                    // The box as its band showed it.
                    RECT box;
                    MakeTrackRectInclusive(box, DragRect());
                    NormalizeRect(box, box);
                    // The first point was the press, which can be any corner of the box. It is
                    // replaced by the top-left, so that the buffer holds the two corners in a
                    // fixed order.
                    SetBufferPoint(0, {box.left, box.top});
                    corner = {box.right, box.bottom};
                }
                AppendClickPoint(gesture.buffer, corner);
                gesture.trackState = 2;
            } else if (gesture.trackState == 0 || gesture.trackState == 3) {
                FinishShape(tool);
            }
            break;
        case TOOL_PARABOLA:
            // The first drag supplies one more point and moves to state 2. The shape then waits
            // until the buffer holds at least three points before a release finishes it.
            if (gesture.trackState == 1) {
                AppendClickPoint(gesture.buffer, gesture.lastPoint);
                gesture.trackState = 2;
            } else if (gesture.trackState == 0 ||
                       (gesture.trackState == 2 && gesture.buffer.count >= 3)) {
                FinishShape(tool);  // the apex is placed: the parabola is done
            }
            break;
        case TOOL_POLYLINE:
            // The press sets state 2, meaning the click may end the shape. If a hold has turned it
            // into 1 by the release, the polyline gets another point instead.
            if (gesture.trackState == 1) {
                AppendClickPoint(gesture.buffer, gesture.lastPoint);
            } else if (gesture.trackState == 2) {
                FinishShape(tool);
            }
            break;
        default:
            // The remaining shapes need a real drag; without one no object is made.
            if (IsCreationTool(tool) && words.dragStarted) {
                FinishShape(tool);
            }
            break;
    }
}

// A press with a text tool: a new text where nothing is selected, editing of the selected text
// when the press lies inside it.
void TextToolPress(POINT point) {
    const WORD kind = CurrentSelectionKind();
    if (KeepsHandlesHidden(kind)) {
        // With a text already open the press only closes it. A second press is needed to start the
        // next one.
        if (Wnd->gesture.textOpen) {
            SwitchTool(TOOL_SELECTOR);  // which ends the text
        } else {
            StartNewText(point);
        }
        return;
    }
    SelectionList* selection = GetSelection();
    DrawingObject* first = selection ? selection->GetFirst() : nullptr;
    bool inside = false;
    // Only a single selected text object can be opened; several selected objects are just
    // deselected.
    if (kind != SELECTION_SEVERAL && first &&
        (first->kind == KIND_TEXT || first->kind == KIND_TEXT_BLOCK)) {
        CanvasDC view(ViewIndex);
        const RECT device = DeviceRect(view, first->rect);
        // The comparisons are strict, so the border counts as outside: with left 10 and right 50,
        // x has to be from 11 to 49.
        inside = point.x > device.left && point.x < device.right && point.y > device.top &&
                 point.y < device.bottom;
    }
    // The selection goes in either case, but only after the test above, which needs its first
    // object.
    ClearSelectionShown();
    if (inside) {
        EditTextObject(*first, point);
    }
}

void OnButtonDown(HWND hwnd, POINT point) {
    GestureWords& words = Wnd->gesture;
    // What the previous gesture left behind is cleared here; dragStarted in particular is not
    // reset by OnButtonUp.
    words.moveActive = 0;
    words.dragStarted = 0;
    firstSnap = 0;
    // Capture delivers the moves and the release even outside the canvas. OnButtonUp also uses it
    // as the sign that a press is being handled.
    SetCapture(hwnd);
    gesture.anchorPoint = gesture.pressPoint = gesture.lastPoint = point;
    gesture.rubberRect = {point.x, point.y, point.x, point.y};
    const WORD tool = CurrentTool();
    // A shape is already under way: state 2 marks this press as a possible last click. Holding the
    // button, as OnTimer sees it, turns it back into a further segment.
    if (tool == TOOL_POLYLINE && gesture.trackState != 0) {
        gesture.trackState = 2;
    } else if (tool == TOOL_CURVE && gesture.trackState != 0) {
        // The curve takes the press as a point at once; if the click turns out to end the curve,
        // FinishGesture removes that point again.
        AppendClickPoint(gesture.buffer, point);
        gesture.trackState = 2;
    }
    MirrorGesture();
    // Text tools do all their work on the press. They return before buttonDown is set, so moving
    // the mouse starts no band.
    if (IsTextTool(tool)) {
        TextToolPress(point);
        return;
    }
    if (CurrentSelectionKind() == SELECTION_TABLE && !words.pasteMode) {
        StartTimer(hwnd);  // table mode: holding the button places the template
        return;
    }
    // A paste is placed wherever the click falls, on a handle of the selection too.
    if (words.pasteMode) {
        words.buttonDown = 1;
        BeginPasteOutline(hwnd);
        return;
    }
    // BeginHandleDrag runs only with a handle under the mouse. If it declines, the press goes on
    // as an ordinary one.
    if (tool == TOOL_SELECTOR && Wnd->hotHandle != NO_HOT_HANDLE && BeginHandleDrag(hwnd)) {
        return;
    }
    words.buttonDown = 1;
    // These two modes know only a drag, so no timer is started and holding still cannot turn into
    // a move.
    if (ZoomArmed() || AreaDragArmed()) {
        return;
    }
    // For the Selector the timer starts a move of the object under the press; for curves and
    // polylines it keeps the shape going. The other shapes have no hold step.
    if (tool == TOOL_SELECTOR || tool == TOOL_CURVE || tool == TOOL_POLYLINE) {
        StartTimer(hwnd);
    }
}

// The point of a shape drag on the grid while snapping is on: the first time the press moves
// onto the grid (the shape is anchored there) and the point snaps from it; later the point
// snaps from the last one. The mouse cursor follows. False when nothing moved.
bool SnapShapePoint(HWND hwnd, POINT& point) {
    if (!(statusFlags & STATUS_SNAP_ON)) {
        return true;
    }
    if (!firstSnap) {
        // SnapToGrid takes y before x. All points of the gesture are moved to the result, so the
        // shape starts exactly on the grid and not where the button went down.
        const POINT anchor =
            SnapToGrid(HDC{}, POINT{}, gesture.pressPoint.y, gesture.pressPoint.x, true);
        gesture.anchorPoint = gesture.pressPoint = gesture.lastPoint = anchor;
        gesture.rubberRect = {anchor.x, anchor.y, anchor.x, anchor.y};
        MirrorGesture();
    }
    // Remembered before SnapDragPoint, which gets firstSnap by reference. On the first step its
    // result is ignored, so the band appears even if the point has not left its grid position.
    const bool first = !firstSnap;
    if (!SnapDragPoint(hwnd, point, firstSnap) && !first) {
        return false;
    }
    // SetCursorPos expects screen coordinates, while the point is relative to the canvas; a copy
    // is converted and the caller keeps the client point.
    POINT screen = point;
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    return true;
}

void OnMouseMove(HWND hwnd, POINT point) {
    GestureWords& words = Wnd->gesture;
    // The markers are moved only when position display and the rulers are both switched on.
    if ((RulerGrid.flags & VIEW_SHOW_POSITION) && (RulerGrid.flags & RULERS_SHOWN)) {
        MoveRulerMarkers(hwnd, point, true);
    }
    StatusBarUpdate(STATUS_POSITION, point.x, point.y, 0);
    // The old cross is drawn again at CrosshairPoint, which erases it, before the new one is drawn
    // at the mouse.
    if (CrosshairShown) {
        DrawCrosshair(hwnd, HDC{}, CrosshairPoint, point.y, point.x, true);
    }
    // Comes before the buttonDown test, because a press that starts a handle drag returns from
    // OnButtonDown without setting that word.
    if (words.handleDrag) {
        TrackHandleDrag(hwnd, point);
        return;
    }
    // The handle under the mouse stays as it was during a move, when the handles are off the
    // screen.
    if (!words.moveActive) {
        UpdateHotHandle(hwnd, point);
    }
    if (!words.buttonDown) {
        return;
    }
    if (AreaDragArmed()) {
        // Attach Area: the band is the formula's new area.
        CanvasDC device;
        XorRubberBand(device, gesture, point, false);
        gesture.lastPoint = point;
        words.dragStarted = 1;
        return;
    }
    const WORD tool = CurrentTool();
    if (!words.dragStarted) {
        if (tool == TOOL_POLYLINE || tool == TOOL_CURVE) {
            // The hold timer may have set moveActive for a first press held still. Clearing it
            // sends the movement to TrackShape and not to the move outline. These tools also skip
            // the distance test.
            words.moveActive = 0;
        } else if (std::abs(point.x - gesture.pressPoint.x) < DRAG_THRESHOLD &&
                   std::abs(point.y - gesture.pressPoint.y) < DRAG_THRESHOLD) {
            return;
        }
        // From here on the press is a drag. Killing the timer keeps a band that has begun from
        // turning into a press-and-hold move.
        words.dragStarted = 1;
        KillTimer(hwnd, CANVAS_TIMER);
    }
    if (!words.moveActive) {
        if (ZoomArmed() || tool == TOOL_SELECTOR) {
            // The old selection goes when the band starts; on later moves the list is already
            // empty and this costs nothing.
            SelectionList* selection = GetSelection();
            if (selection && selection->GetLength() > 0) {
                ClearSelectionShown();
            }
            CanvasDC device;
            XorRubberBand(device, gesture, point, false);
        } else if (IsCreationTool(tool)) {
            // When the snapped point has not changed there is nothing to redraw, and lastPoint
            // must keep its value.
            if (!SnapShapePoint(hwnd, point)) {
                return;
            }
            SelectionList* selection = GetSelection();
            if (selection && selection->GetLength() > 0) {
                ClearSelectionShown();
            }
            CanvasDC device;
            TrackShape(device, gesture, tool, point, false);
        }
        // Moved on only after drawing: until then the gesture holds the previous point, which the
        // XOR drawing needs to erase the old band.
        gesture.lastPoint = point;
    } else {
        // A move snaps as well, and a step that stays on the same grid point leaves the outline
        // untouched.
        if (!SnapDragPoint(hwnd, point, firstSnap)) {
            return;
        }
        CanvasDC device;
        XorMoveOutline(device, gesture, point, false);
        gesture.lastPoint = point;
    }
    ShowGestureStatus();
    MirrorGesture();
}

void OnButtonUp(HWND hwnd, WPARAM keys, POINT point) {
    // Without the capture the gesture has already ended, for instance through EndGesture or a
    // double-click, and this release must not end it again.
    if (GetCapture() != hwnd) {
        return;
    }
    ReleaseCapture();
    KillTimer(hwnd, CANVAS_TIMER);
    GestureWords& words = Wnd->gesture;
    words.buttonDown = 0;
    if (IsTextTool(CurrentTool())) {
        return;
    }
    (void)point;
    // Shift counts as it is at the release, not at the press, so it can still be added during a
    // drag.
    words.shiftMarking = (keys & MK_SHIFT) ? 1 : 0;
    // The crosshair is taken off around the end of the gesture, which may repaint or zoom.
    const bool crosshair = CrosshairShown && (CrosshairPoint.x || CrosshairPoint.y);
    if (crosshair) {
        // With draw false the lines are erased but CrosshairPoint keeps its value, from which the
        // cross is put back below.
        DrawCrosshair(hwnd, HDC{}, CrosshairPoint, 0, 0, false);
    }
    FinishGesture();
    if (crosshair) {
        // The empty last point says there is nothing to erase, so this call only draws.
        DrawCrosshair(hwnd, HDC{}, POINT{}, CrosshairPoint.y, CrosshairPoint.x, true);
    }
    // These words are cleared after FinishGesture, which decides by them.
    words.moveActive = 0;
    StatusBarShowSelection(GetSelectionRect());
    words.shiftMarking = 0;
    MirrorGesture();
}

void OnTimer(HWND hwnd) {
    // Windows timers repeat, so this one is stopped at its first tick.
    KillTimer(hwnd, CANVAS_TIMER);
    const WORD tool = CurrentTool();
    if ((tool == TOOL_POLYLINE || tool == TOOL_CURVE) && gesture.trackState != 0) {
        if (gesture.trackState == 2) {
            // Held without moving: the shape goes on from the press.
            CanvasDC device;
            TrackShape(device, gesture, tool, gesture.lastPoint, false);
            // In state 1 the coming release adds or fixes a point; left at 2 it would end the
            // shape.
            gesture.trackState = 1;
        }
        return;
    }
    BeginMoveDrag();
    MirrorGesture();
}

void OnDoubleClick() {
    ReleaseCapture();
    // While an area is awaited for a formula, a double-click opens nothing.
    if (Wnd->gesture.areaMode) {
        return;
    }
    HWND frame = Wnd->frameWindow;
    switch (CurrentSelectionKind()) {
        case SELECTION_FORMULA:
            SendMessage(frame, WM_COMMAND, IDM_MODIFY_FORMULA, 0);
            break;
        case SELECTION_RECORD:
            SendMessage(frame, WM_COMMAND, IDM_MODIFY_OBJECT, 0);
            break;
        case SELECTION_LINK: {
            // The check mark on the menu item is the stored mode: checked runs the link, unchecked
            // opens its definition.
            const UINT state = GetMenuState(GetMenu(frame), IDM_LINK_MODE_EXECUTE, MF_BYCOMMAND);
            SendMessage(frame, WM_COMMAND,
                        (state & MF_CHECKED) ? IDM_EXECUTE_LINK : IDM_DEFINE_LINK, 0);
            break;
        }
        default:
            break;
    }
    // The frame gets the double-click too, after any command above has been carried out.
    SendMessage(frame, WM_LBUTTONDBLCLK, 0, 0);
}

void OnCanvasCreate(HWND hwnd) {
    Wnd->pageColor = RGB(255, 255, 255);
    Wnd->newBackground = RGB(255, 255, 255);
    Wnd->penChoice.color = 0;
    Wnd->hotHandle = NO_HOT_HANDLE;
    RegisterClipboardFormats();
    // The views are reset before the measurements below, which apply view 0 to a DC.
    ViewReset(false);
    // The faces of the screen, and the size of new text from the System font.
    RefreshFontTable();
    FontEnumBlock system;
    EnumFontsForView(hwnd, ENUMSIZES, "System", -1, LPARAM(&system));
    // The rounded-rectangle corners and the page (8 x 10.5 inches in the drawing's units),
    // measured under the base view.
    HDC dc = GetDC(hwnd);
    ApplyViewToDC(dc, 0);
    SetRectRoundSize(gesture, dc, 32, 32);
    // Pixels per inch are converted to drawing units for each axis on its own, since the two can
    // differ.
    const int perInchX = DeviceToLogicalLength(dc, GetDeviceCaps(dc, LOGPIXELSX), 0);
    const int perInchY = DeviceToLogicalLength(dc, GetDeviceCaps(dc, LOGPIXELSY), 1);
    ReleaseDC(hwnd, dc);
    // The cast cuts off the fraction: with 75 units per inch down the page, 10.5 * 75 = 787.5
    // becomes 787.
    SetPageSize(8 * perInchX, static_cast<int>(10.5 * perInchY));
}

// The device update rectangle in logical units, its far corner kept within the logical range.
RECT LogicalUpdateRect(HDC viewDC, RECT update) {
    // The rectangle is a copy, so the clamping does not touch the paint rectangle the caller goes
    // on using.
    ClampToLogicalRange(viewDC, update);
    return LogicalRect(viewDC, update);
}

void OnCanvasPaint(HWND hwnd) {
    // Nothing of the drawing is painted while it is being read. DefWindowProc still validates the
    // update region; otherwise Windows would keep sending WM_PAINT.
    if (DocumentState == DOCUMENT_READING_OLD_FILE) {
        DefWindowProc(hwnd, WM_PAINT, 0, 0);
        return;
    }
    // Decided once, so that hiding before and showing after the painting stay paired.
    const bool handles = !KeepsHandlesHidden(CurrentSelectionKind());
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    if (IsRectEmpty(&paint.rcPaint)) {
        EndPaint(hwnd, &paint);
        if (handles) {
            ShowSelectionHandles();
        }
        return;
    }
    // XOR handles have to be off before painting. If the update covered half of one, drawing it
    // again later would erase the other half.
    if (handles) {
        HideSelectionHandles();
    }
    // Everything selected or mapped up to the matching RestoreDC is undone there, so the crosshair
    // code gets the DC as BeginPaint gave it.
    SaveDC(dc);
    if (Wnd->pageColor != RGB(255, 255, 255)) {
        HBRUSH brush = CreateSolidBrush(Wnd->pageColor);
        SelectObject(dc, brush);
        SelectObject(dc, Wnd->nullPen);
        // Still in device units, before the view is applied. With a null pen Rectangle fills one
        // pixel less to the right and below, hence the + 1: an update to x = 100 is passed as 101.
        Rectangle(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right + 1,
                  paint.rcPaint.bottom + 1);
        // The stock brush is selected first because a brush that is still selected into a DC must
        // not be deleted.
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
    }
    PrepareCanvasDC(dc);
    // The grid and the page bounds are each painted between SaveDC and RestoreDC, so their pens
    // and modes do not reach the objects drawn after them.
    if (RulerGrid.flags & GRID_SHOWN) {
        SaveDC(dc);
        PaintGrid(hwnd, dc);
        RestoreDC(dc, -1);
    }
    if (statusFlags & STATUS_PAGE_BOUNDS) {
        SaveDC(dc);
        PaintPageBounds(dc);
        RestoreDC(dc, -1);
    }
    const RECT update = LogicalUpdateRect(dc, paint.rcPaint);
    if (Wnd->objects.first) {
        DrawContext context;
        InitDrawContext(context, dc, CanvasDrawSettings());
        // Drawn in list order, so later objects cover earlier ones; this is why new shapes are
        // appended.
        ForEachInList(Wnd->objects, [&](DrawingObject& object) {
            RECT bounds;
            GetObjectBounds(bounds, object);
            NormalizeRect(bounds, bounds);
            // IntersectRect reports no overlap for an empty rectangle. A horizontal line at
            // (10,20,60,20) becomes (9,19,61,21) and is therefore still repainted.
            InflateRect(&bounds, 1, 1);
            RECT meet;
            if (IntersectRect(&meet, &bounds, &update)) {
                DrawObject(context, object);
            }
        });
        ResetDrawTools(context);
    }
    RestoreDC(dc, -1);
    // What the repaint covered of the crosshair comes back, so exactly one stays visible.
    if (CrosshairShown && (CrosshairPoint.x || CrosshairPoint.y)) {
        DrawCrosshair(hwnd, dc, POINT{}, CrosshairPoint.y, CrosshairPoint.x, true);
    }
    EndPaint(hwnd, &paint);
    // Shown on an unclipped DC, as they were hidden, so that they stay whole outside the update.
    if (handles) {
        ShowSelectionHandles();
    }
    // The state for a file read from the old format lasts until one full paint is done, then the
    // document counts as clean.
    if (DocumentState == DOCUMENT_FROM_OLD_FILE) {
        DocumentState = DOCUMENT_CLEAN;
    }
}

// A table dragged out of the object palette and dropped at the device point: its template
// symbol is placed there as at the end of a table-mode move.
void OnTableDropped(POINT point) {
    const DrawingObject* prototype = CurrentTemplate();
    if (CurrentSelectionKind() != SELECTION_TABLE || !prototype) {
        return;
    }
    // There is no mouse drag here, so the point is snapped once and directly, without moving the
    // cursor.
    if (statusFlags & STATUS_SNAP_ON) {
        point = SnapToGrid(HDC{}, POINT{}, point.y, point.x, true);
    }
    GestureWords& words = Wnd->gesture;
    // StartMoveOutline reads the anchor, so it has to be set first.
    gesture.anchorPoint = point;
    StartMoveOutline(TemplateOutlineAt(*prototype, point));
    // The words are set as a held table-mode move would leave them, mirrored for DropTableSymbol,
    // and cleared again after the drop.
    words.moveActive = 1;
    MirrorGesture();
    SetModified();
    DropTableSymbol(Canvas());
    words.moveActive = 0;
    MirrorGesture();
    SelectionChanged();
}

POINT PointOf(LPARAM lParam) {
    return {s16(LOWORD(lParam)), s16(HIWORD(lParam))};
}

}  // namespace

void PrepareCanvasDC(HDC dc) {
    ApplyViewToDC(dc, ViewIndex);
}

// The DC is taken from window_, so that member must be declared before dc_ in the class. This form
// leaves the DC in device pixels, as the XOR bands need it.
CanvasDC::CanvasDC() : window_(Wnd ? Wnd->canvasWindow : HWND{}), dc_(GetDC(window_)) {}

// Takes the DC through the plain constructor and then applies a view, so coordinates drawn through
// it are logical ones.
CanvasDC::CanvasDC(int viewIndex) : CanvasDC() {
    ApplyViewToDC(dc_, viewIndex);
}

// Releases the DC at the end of the scope. The small blocks around bands in this code end it
// before the calls that follow get a DC of their own.
CanvasDC::~CanvasDC() {
    ReleaseDC(window_, dc_);
}

DrawSettings CanvasDrawSettings() {
    DrawSettings settings;
    settings.preferences = preferenceFlags;
    // A pointer to the program's font table, not a copy, so drawing sees the table as it is at
    // that moment.
    settings.fonts = &Fonts;
    settings.viewZoomed = IsViewZoomed() != 0;
    settings.printerChosen = printerChosen != 0;
    return settings;
}

void DrawCrosshair(HWND canvas, HDC dc, POINT last, int y, int x, bool draw) {
    // A DC is fetched, and later released, only when the caller passes none; a paint DC stays the
    // caller's.
    HDC own = dc ? HDC{} : GetDC(canvas);
    HDC target = dc ? dc : own;
    RECT client{};
    GetClientRect(canvas, &client);
    SaveDC(target);
    // The cross is drawn in client pixels whatever view the DC had; RestoreDC gives that view
    // back.
    SetMapMode(target, MM_TEXT);
    SetWindowOrg(target, 0, 0);
    SetViewportOrg(target, 0, 0);
    SelectObject(target, GetStockObject(BLACK_PEN));
    // With a black pen this mode inverts the pixels underneath, so drawing the same lines a second
    // time removes them.
    SetROP2(target, R2_NOTXORPEN);
    auto lines = [&](POINT p) {
        MoveTo(target, client.left, p.y);
        LineTo(target, client.right, p.y);
        MoveTo(target, p.x, client.top);
        LineTo(target, p.x, client.bottom);
    };
    // The point (0,0) stands for no cross on the screen.
    if (last.x || last.y) {
        lines(last);
    }
    if (draw) {
        // The previous point came in by value, so a caller can pass CrosshairPoint itself and
        // still have the old cross erased before the variable is overwritten.
        CrosshairPoint = {s16(x), s16(y)};
        lines(CrosshairPoint);
    }
    RestoreDC(target, -1);
    if (own) {
        ReleaseDC(canvas, own);
    }
}

const ToolGesture& CanvasGesture() {
    return gesture;
}

// Returns 0 when a gesture was under way and has been ended, 1 when there was none. The right
// button relies on this: it ends the gesture first and changes the tool only on a further click.
int EndGesture(HWND, POINT, bool) {
    HWND canvas = Canvas();
    if (!canvas) {
        return 1;
    }
    if (GetCapture() == canvas) {
        ReleaseCapture();
    }
    KillTimer(canvas, CANVAS_TIMER);
    GestureWords& words = Wnd->gesture;
    const WORD tool = CurrentTool();
    int result = 1;
    // A shape being made is thrown away while the button is down. Between clicks, with the button
    // up, it is finished from the points placed so far.
    if (gesture.trackState != 0) {
        if (words.buttonDown) {
            CancelShape(tool);
        } else {
            FinishShape(tool);
        }
        result = 0;
    } else if (words.handleDrag) {
        CancelHandleDrag(canvas);
        result = 0;
    } else if (words.moveActive) {
        // Only the outline has moved up to now, so taking it off and showing the handles again
        // leaves the objects in place.
        CanvasDC device;
        XorMoveOutline(device, gesture, gesture.lastPoint, true);
        ShowSelectionHandles();
        result = 0;
    } else if (words.buttonDown && words.dragStarted) {
        // The band is erased with the routine that drew it in OnMouseMove: a rubber band for the
        // Selector and Zoom Area, the shape's own band for the drag tools.
        if (ZoomArmed() || tool == TOOL_SELECTOR) {
            CanvasDC device;
            XorRubberBand(device, gesture, gesture.lastPoint, true);
        } else if (IsSingleDragTool(tool)) {
            CanvasDC device;
            TrackShape(device, gesture, tool, gesture.lastPoint, true);
        }
        result = 0;
    } else if (words.shiftMarking) {
        result = 0;
    }
    // Cleared whatever the result, so paste and area mode end here even if no button was pressed.
    words.moveActive = 0;
    words.areaMode = 0;
    words.dragStarted = 0;
    words.buttonDown = 0;
    words.pasteMode = 0;
    words.shiftMarking = 0;
    MirrorGesture();
    return result;
}

void SwitchTool(int tool) {
    // Needs both a document and the window block; without either the tool stays as it is.
    if (SelectionList* selection = GetSelection(); selection && Wnd) {
        if (selection->GetLength() > 0) {
            HideSelectionHandles();  // the switch may clear the selection
        }
        SelectDrawTool(tools, *selection, Wnd->gesture.currentTool, tool);
        // Shows the handles again if the selection survived the switch, and draws nothing if it
        // was emptied.
        ShowSelectionHandles();
    }
}

void SwitchToSavedTool() {
    SwitchTool(tools.savedTool);
}

void SetCanvasCornerSize(int width, int height) {
    // Measured under view 0, as in OnCanvasCreate, so the corner size does not depend on the
    // current zoom.
    const CanvasDC dc(0);
    SetRectRoundSize(gesture, dc.get(), width, height);
}

WORD SavedTool() {
    return tools.savedTool;
}

void SwitchToSelectorOnClose() {
    SwitchTool(TOOL_SELECTOR);
    // Set after the switch, so the Selector stands here whatever the switch itself recorded.
    tools.savedTool = TOOL_SELECTOR;
}

BOOL CreateProgramToolButtons(HINSTANCE instance) {
    // The buffer is freed before the gesture is overwritten, which would otherwise lose its
    // points.
    FreePointBuffer(gesture.buffer);
    // The corner sizes are carried over the reset, because they were measured elsewhere through
    // SetRectRoundSize and are not measured again here.
    const SIZE cornerDevice = gesture.cornerDevice;
    const SIZE cornerLogical = gesture.cornerLogical;
    gesture = ToolGesture{};
    gesture.cornerDevice = cornerDevice;
    gesture.cornerLogical = cornerLogical;
    tools = ToolSwitch{};
    tools.savedTool = TOOL_SELECTOR;
    tools.cursorZoom = LoadCursor(instance, "ZoomCur");
    // If the program's own zoom cursor cannot be loaded, the system cross takes its place.
    if (!tools.cursorZoom) {
        tools.cursorZoom = LoadCursor(HINSTANCE{}, IDC_CROSS);
    }
    // The switch reaches the window block and the canvas only through these callbacks, so they are
    // installed before the buttons are created.
    tools.load = LoadToolWords;
    tools.store = StoreToolWords;
    tools.endGesture = [] { EndGesture(Wnd->frameWindow, POINT{}, false); };
    tools.keyDown = [](int key) { return OnKeyDown(Wnd->canvasWindow, key); };
    tools.keyUp = [](int key) { OnKeyUp(Wnd->canvasWindow, key); };
    tools.character = [](int character) { OnChar(character); };
    tools.select = [](int tool) { SwitchTool(tool); };
    // On failure the function leaves before the window block gets any button and before the switch
    // is put into use.
    if (!CreateToolButtons(tools, Wnd->frameWindow, instance, 0, 0, 0)) {
        return 0;
    }
    for (int i = 0; i < TOOL_BUTTON_COUNT; ++i) {
        Wnd->toolButtons[i] = tools.buttons[i];
        ShowWindow(tools.buttons[i], SW_HIDE);
    }
    // The Selector's button is the current one: it shows inverted once the tool box is shown.
    Wnd->currentToolButton = tools.currentToolButton = Wnd->toolButtons[0];
    // The selection is handed over as a function, so the switch gets that of the document current
    // at the time of each call.
    UseToolSwitch(&tools, [] { return GetSelection(); });
    return 1;
}

LRESULT KRV_CLIENT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCanvasCreate(hwnd);
            return 0;
        case WM_PAINT:
            OnCanvasPaint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // The background erase would paint over part of the XOR handles, so they go first. The
            // paint that follows hides them again without effect and shows them at its end.
            if (!KeepsHandlesHidden(CurrentSelectionKind())) {
                HideSelectionHandles();
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_DESTROY:
            KillTimer(hwnd, CANVAS_TIMER);
            // A shape left half made, or a text being typed, goes with the window.
            FreePointBuffer(gesture.buffer);
            DiscardTextEdit();
            gesture.trackState = 0;
            // The program's message loop ends with the canvas window.
            PostQuitMessage(0);
            return 0;
        case WM_SETCURSOR:
            // The order sets the priority of the cursors: help mode, then the text tools, then a
            // handle under the mouse, and the default last.
            if (IsHelpMode()) {
                SetHelpCursor();
                return TRUE;
            }
            if (IsTextTool(CurrentTool())) {
                SetCursor(Wnd->cursorIBeam);
                return TRUE;
            }
            if (SetHotHandleCursor()) {
                return TRUE;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_KEYDOWN:
            // A nonzero result means that the key was not used here and is passed on to Windows.
            if (OnKeyDown(hwnd, int(wParam))) {
                return DefWindowProc(hwnd, message, wParam, lParam);
            }
            return 0;
        case WM_KEYUP:
            OnKeyUp(hwnd, int(wParam));
            return 0;
        case WM_CHAR:
            OnChar(int(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            OnButtonDown(hwnd, PointOf(lParam));
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(hwnd, PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(hwnd, wParam, PointOf(lParam));
            return 0;
        case WM_TIMER:
            // Other timer ids on this window are ignored.
            if (wParam == CANVAS_TIMER) {
                OnTimer(hwnd);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick();
            return 0;
        case KCE_TABLE_DROPPED:
            OnTableDropped(PointOf(lParam));
            return 0;
        case WM_RBUTTONUP:
            // Only a right click with no gesture to end changes the tool, bringing back the saved
            // one.
            if (EndGesture(Wnd->frameWindow, POINT{}, true)) {
                SwitchToSavedTool();
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

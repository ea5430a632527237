// The command numbers of the tools: the Selector, Zoom Area and the Draw menu's tools.
#pragma once

#include <windows.h>

// The tools of the Draw menu (the command numbers).
enum DrawTool : WORD {
    TOOL_SELECTOR = 400,
    TOOL_ZOOM_AREA = 401,
    TOOL_ARC = 402,
    TOOL_CIRCLE = 403,
    TOOL_CURVE = 404,
    TOOL_ELLIPTICAL_ARC = 405,
    TOOL_ELLIPSE = 406,
    TOOL_FREEHAND = 407,
    TOOL_HORZ_VERT_LINE = 408,
    TOOL_LINE = 409,
    TOOL_PARABOLA = 410,
    TOOL_PIE = 411,
    TOOL_POLYLINE = 412,
    TOOL_ROUND_RECTANGLE = 413,
    TOOL_RECTANGLE = 414,
    TOOL_SQUARE = 415,
    TOOL_TEXT = 416,
    TOOL_TEXT_BLOCKS = 417,
};

// Bounding rectangles of shapes from their defining points, as the creation tools, the importers
// and the painters need them. Points and results share one coordinate space.
#pragma once

#include <windows.h>

#include <span>

// Minimum and maximum of x and y over the points; all zero when there are none.
void PointArrayBounds(RECT& out, std::span<const POINT> points);

// The bounds of the spline through the points, 11 points a segment. Fewer than two points give
// the bounds of the points themselves.
void SplineBounds(RECT& out, std::span<const POINT> points);

// The bounds of the 22-point curve through start, apex and end.
void ParabolaBounds(RECT& out, POINT start, POINT end, POINT apex);

// The bounds of the part of the ellipse in `box` that runs counter-clockwise on the screen from
// the ray through `start` to the ray through `end`. With `arc` 0 (a pie) the centre belongs to
// it. A start in the same quadrant as the end and not before it covers the whole box; the result
// lies within the box. A box of zero width or height is its own bounds.
void ArcBounds(RECT& out, const RECT& box, POINT start, POINT end, BOOL arc);

// Curve geometry: stored control points expanded into point lists whenever curved objects are
// drawn, measured or hit-tested.
//
// Two families: the cubic Bezier curve of imported drawings (kinds 27, 28) and a cubic Hermite
// spline through every stored point (curves 16, 19; parabolas 15, 18 are a spline through
// three points). Arithmetic is integer except the spline tangents; every expanded segment has
// exactly 11 points. The Build routines return points in drawing coordinates (origin, rotation
// and stretch applied); a kind without points, or too few stored points for one segment, gives
// an empty list.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <functional>
#include <span>
#include <vector>

inline constexpr int CURVE_SEGMENT_POINTS = 11;
inline constexpr int PARABOLA_POINTS = 2 * CURVE_SEGMENT_POINTS;

// The 11 points of one cubic Bezier segment with control points p[0..3].
void BezierPoints(const POINT (&p)[4], std::span<POINT, CURVE_SEGMENT_POINTS> out);

// The Hermite spline through `points`. Nothing is written when steps is below 2 or there are
// fewer than 2 points. Without lastOnly: 11 points per segment, (count - 1) x 11 in all. With
// lastOnly: only the last two segments, from index 0 (22 points); nothing with fewer than 3
// points. Returns the number of points written; `out` must have room for them.
int SplinePoints(std::span<const POINT> points, std::span<POINT> out, int steps, bool lastOnly);

// The object's stored points (relative to its origin), as many as its block really holds.
std::vector<POINT> StoredPoints(const DrawingObject& object);
// Writes the points back into the object's block, as many as it holds.
void StorePoints(DrawingObject& object, std::span<const POINT> points);
// Changes every point of the object's kind geometry (relative to its origin) in place: the
// stored points of point arrays, the two ends of a line, the three points of a parabola, and
// the start, end and ellipse corners of an arc. False for a kind without such points.
bool MapGeometryPoints(DrawingObject& object, const std::function<void(POINT&)>& change);

// Kinds 1, 8: the stored points in drawing coordinates.
std::vector<POINT> BuildPolylinePoints(const DrawingObject& object);
// Kinds 16, 19: (count - 1) x 11 spline points.
std::vector<POINT> BuildSplinePoints(const DrawingObject& object);
// Kinds 27, 28: ((count - 1) / 3) x 11 Bezier points; joints appear twice.
std::vector<POINT> BuildBezierPoints(const DrawingObject& object);
// Kinds 15, 18: the 22 points of the spline through start, apex and end.
std::vector<POINT> BuildParabolaPoints(const DrawingObject& object);
// The 22 points of the spline through three points as given (device points while tracking).
std::vector<POINT> BuildParabolaCurve(POINT start, POINT apex, POINT end);

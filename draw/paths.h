// Connected paths (kind 20 open, kind 17 closed): containers of ordinary shapes drawn as one
// outline. The open members (lines, polylines, parabolas, curves, open Bezier curves, nested
// open paths) are chained end to end into one point list by their nearest end points; the
// closed members (polygons, closed parabolas, curves and Bezier curves, nested closed paths)
// are added as further polygons, so the whole path fills with one PolyPolygon. Members of any
// other kind are drawn as themselves.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <vector>

struct DrawContext;

// One open member's points in drawing coordinates, from `start` to `end`; a line has no point
// list, only its two ends.
struct PathRun {
    POINT start;
    POINT end;
    std::vector<POINT> points;
    bool reversed = false;  // traversed from end to start
    double distance = 0;    // the gap found by the last nearest-run search

    int Count() const { return points.empty() ? 2 : static_cast<int>(points.size()); }
    POINT NearEnd() const { return reversed ? end : start; }
    POINT FarEnd() const { return reversed ? start : end; }
};

using RunList = std::vector<PathRun>;

// Points of closed polygons, one count per polygon.
struct PolygonSet {
    std::vector<POINT> points;
    std::vector<int> counts;
};

// The painter of kinds 17 and 20.
void DrawConnectedPath(DrawContext& context, DrawingObject& path);

// The runs of the path's open members, in member order.
RunList PathPoints(DrawingObject& path);
// The runs in chain order, each joined to the nearest end of the chain so far.
RunList JoinSegments(RunList runs);
// The index of the run with an end nearest to `point` (ties keep the earlier run, and the end
// wins only when strictly nearer than the start); sets its reversed flag and distance. -1 for
// an empty list.
int NearestRun(POINT point, RunList& runs);
// Turns the circular order so that the widest gap comes before the first run.
void StartAtWidestGap(RunList& runs);
// The chained points plus a closing copy of the first point; empty for no runs.
std::vector<POINT> RunsToPoints(const RunList& runs);
// The open points (as one polygon, when there are any) followed by every closed member's
// points, each closed by a copy of its first point.
PolygonSet CollectClosedPolygons(DrawingObject& path, std::vector<POINT> open);
// sqrt(dx^2 + dy^2), truncated, as an unsigned 16-bit value.
WORD PointDistance(POINT p, POINT q);

/*
 * Builds the outline of a connected path from its members and paints it. PathPoints turns open
 * members into runs, JoinSegments chains them by nearest ends, StartAtWidestGap may turn the
 * chain, and RunsToPoints flattens it; CollectClosedPolygons then adds the closed members. The
 * steps depend on that order, because each search leaves a reversed flag and a distance in the
 * runs that later steps read. Nested paths go through the same functions recursively.
 */
#include "draw/paths.h"

#include "draw/curves.h"
#include "draw/render.h"
#include "draw/transform.h"

#include <algorithm>
#include <cmath>

namespace {

// These kinds must match the cases of PathPoints and AddClosedMembers taken together. A kind
// listed there but not here would be painted twice, and one listed only here would not be painted
// at all.
bool IsOutlineKind(BYTE kind) {
    switch (kind) {
        case KIND_POLYGON:
        case KIND_LINE:
        case KIND_POLYLINE:
        case KIND_CLOSED_PARABOLA:
        case KIND_CLOSED_CURVE:
        case KIND_CLOSED_PATH:
        case KIND_PARABOLA:
        case KIND_CURVE:
        case KIND_OPEN_PATH:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            return true;
        default:
            return false;
    }
}

void AddPointRun(RunList& runs, std::vector<POINT> points) {
    // A builder may give no points; such a member adds no run, since front and back need at least
    // one point.
    if (points.empty()) {
        return;
    }
    PathRun run;
    run.start = points.front();
    run.end = points.back();
    run.points = std::move(points);
    runs.push_back(std::move(run));
}

// A nested open path's chain, without the closing copy.
std::vector<POINT> OpenChain(DrawingObject& path) {
    RunList runs = PathPoints(path);
    if (runs.empty()) {
        return {};
    }
    runs = JoinSegments(std::move(runs));
    StartAtWidestGap(runs);
    std::vector<POINT> points = RunsToPoints(runs);
    // Every run yields at least one point and RunsToPoints adds a copy of the first, so there is
    // always one to remove. Left in, the copy would put the run's end back at its start, and the
    // outer chain would join at the wrong place.
    points.pop_back();
    return points;
}

void AddClosed(PolygonSet& set, std::vector<POINT> points) {
    if (points.empty()) {
        return;
    }
    points.push_back(points.front());
    // The count includes the closing copy: a triangle is stored as 4 points.
    set.counts.push_back(static_cast<int>(points.size()));
    set.points.insert(set.points.end(), points.begin(), points.end());
}

void AddClosedMembers(PolygonSet& set, DrawingObject& path) {
    ForEachPlacedMember(path, [&set](DrawingObject& member) {
        switch (member.kind) {
            case KIND_POLYGON:
                AddClosed(set, BuildPolylinePoints(member));
                break;
            case KIND_CLOSED_PARABOLA:
                AddClosed(set, BuildParabolaPoints(member));
                break;
            case KIND_CLOSED_CURVE:
                AddClosed(set, BuildSplinePoints(member));
                break;
            case KIND_CLOSED_BEZIER:
                AddClosed(set, BuildBezierPoints(member));
                break;
            // A nested closed path gives its own chain and, by recursion through
            // CollectClosedPolygons, its closed members. An empty chain is passed on as it is, so
            // no polygon with a count of 0 is made.
            case KIND_CLOSED_PATH: {
                RunList runs = PathPoints(member);
                std::vector<POINT> open;
                if (!runs.empty()) {
                    open = RunsToPoints(JoinSegments(std::move(runs)));
                }
                PolygonSet nested = CollectClosedPolygons(member, std::move(open));
                // Counts are lengths rather than positions, so the nested set can be appended
                // without adjusting them.
                set.points.insert(set.points.end(), nested.points.begin(), nested.points.end());
                set.counts.insert(set.counts.end(), nested.counts.begin(), nested.counts.end());
                break;
            }
            default:
                break;
        }
    });
}

}  // namespace

WORD PointDistance(POINT p, POINT q) {
    const std::int32_t dx = p.x - q.x, dy = p.y - q.y;
    // Truncation makes close distances equal: an offset of (10, 10) is 14.14 and counts as 14, the
    // same as a straight gap of 14. NearestRun then settles the tie.
    return static_cast<WORD>(static_cast<long long>(std::sqrt(double(dx * dx + dy * dy))));
}

RunList PathPoints(DrawingObject& path) {
    RunList runs;
    ForEachPlacedMember(path, [&runs](DrawingObject& member) {
        switch (member.kind) {
            case KIND_LINE: {
                POINT ends[2] = {member.area.line.first, member.area.line.second};
                TransformPoints(member, ends);
                // The point list is left empty on purpose; Count and RunsToPoints take that to
                // mean a run of just its two ends.
                PathRun run;
                run.start = ends[0];
                run.end = ends[1];
                runs.push_back(std::move(run));
                break;
            }
            case KIND_POLYLINE:
                AddPointRun(runs, BuildPolylinePoints(member));
                break;
            case KIND_PARABOLA:
                AddPointRun(runs, BuildParabolaPoints(member));
                break;
            case KIND_CURVE:
                AddPointRun(runs, BuildSplinePoints(member));
                break;
            case KIND_BEZIER:
                AddPointRun(runs, BuildBezierPoints(member));
                break;
            case KIND_OPEN_PATH:
                AddPointRun(runs, OpenChain(member));
                break;
            default:
                break;
        }
    });
    return runs;
}

int NearestRun(POINT point, RunList& runs) {
    int best = -1;
    WORD bestDistance = 0;
    bool bestReversed = false;
    for (int i = 0; i < static_cast<int>(runs.size()); ++i) {
        const WORD toStart = PointDistance(point, runs[std::size_t(i)].start);
        const WORD toEnd = PointDistance(point, runs[std::size_t(i)].end);
        const bool endNearer = toEnd < toStart;
        const WORD d = endNearer ? toEnd : toStart;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            bestReversed = endNearer;
        }
    }
    // Only the winner is marked. A run that won an earlier search but was not taken keeps old
    // values until a later search picks it, so the flag and distance can be relied on only for the
    // run just found.
    if (best >= 0) {
        runs[std::size_t(best)].reversed = bestReversed;
        runs[std::size_t(best)].distance = bestDistance;
    }
    return best;
}

namespace {

PathRun TakeRun(RunList& runs, int index) {
    PathRun run = std::move(runs[std::size_t(index)]);
    runs.erase(runs.begin() + index);
    return run;
}

}  // namespace

// A greedy chain: from the current tail it takes the nearest remaining run, without looking ahead.
// Each run added carries the gap to the one before it in its distance, which StartAtWidestGap
// needs.
RunList JoinSegments(RunList input) {
    RunList chain;
    if (input.empty()) {
        return chain;
    }
    chain.push_back(TakeRun(input, 0));
    if (input.empty()) {
        return chain;
    }
    // This refers into chain, so it can't be used once another run has been pushed, as that may
    // move the storage.
    PathRun& first = chain.front();
    const int a = NearestRun(first.start, input);
    // Read before the second search, which overwrites the distance when it finds the same run.
    const double fromStart = input[std::size_t(a)].distance;
    const int b = NearestRun(first.end, input);
    const double fromEnd = input[std::size_t(b)].distance;
    POINT tail;
    // One run is nearest to both ends, so the first run is turned if its start is the closer. With
    // (0,0)-(10,0) first and (0,1)-(0,9) left, the gaps are 1 from the start and 10 from the end:
    // the chain becomes (10,0), (0,0), (0,1), (0,9).
    if (a == b) {
        if (fromEnd > fromStart) {
            first.reversed = true;
            tail = first.start;
        } else {
            tail = first.end;
        }
    } else {
        // Different runs lie nearest the two ends, so the first run keeps its direction and the
        // chain goes on from its end. The run found at the start waits in input and is searched
        // for again.
        chain.push_back(TakeRun(input, b));
        tail = chain.back().FarEnd();
    }
    while (!input.empty()) {
        chain.push_back(TakeRun(input, NearestRun(tail, input)));
        tail = chain.back().FarEnd();
    }
    return chain;
}

void StartAtWidestGap(RunList& runs) {
    if (runs.empty()) {
        return;
    }
    // The first run was placed without a search, so its distance is filled in with the gap that
    // closes the circle, from the last run back to it.
    runs.front().distance = PointDistance(runs.back().FarEnd(), runs.front().NearEnd());
    std::size_t widest = 0;
    long long widestGap = static_cast<long long>(runs.front().distance);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].distance > double(widestGap)) {
            widest = i;
            widestGap = static_cast<long long>(runs[i].distance);
        }
    }
    // With gaps of 2, 9 and 4 before runs 0, 1 and 2, the order becomes 1, 2, 0. The gap of 9 now
    // falls between the last point and the closing copy, where an open path can leave it undrawn.
    // Equal gaps keep the earlier run.
    std::rotate(runs.begin(), runs.begin() + std::ptrdiff_t(widest), runs.end());
}

std::vector<POINT> RunsToPoints(const RunList& runs) {
    std::vector<POINT> points;
    for (const PathRun& run : runs) {
        if (run.points.empty()) {
            // Ends shared by neighbouring runs are not merged: lines (0,0)-(5,0) and (5,0)-(5,5)
            // give four points, and the closing copy makes five.
            points.push_back(run.reversed ? run.end : run.start);
            points.push_back(run.reversed ? run.start : run.end);
        } else if (run.reversed) {
            points.insert(points.end(), run.points.rbegin(), run.points.rend());
        } else {
            points.insert(points.end(), run.points.begin(), run.points.end());
        }
    }
    if (!points.empty()) {
        points.push_back(points.front());
    }
    return points;
}

// The open points must already end with their closing copy, as RunsToPoints leaves them, because
// they are counted here without adding one.
PolygonSet CollectClosedPolygons(DrawingObject& path, std::vector<POINT> open) {
    PolygonSet set;
    if (!open.empty()) {
        set.counts.push_back(static_cast<int>(open.size()));
        set.points = std::move(open);
    }
    AddClosedMembers(set, path);
    return set;
}

void DrawConnectedPath(DrawContext& context, DrawingObject& path) {
    RunList runs = PathPoints(path);
    // Members that are not part of the outline are drawn first, so the filled outline is painted
    // over them.
    ForEachPlacedMember(path, [&context](DrawingObject& member) {
        if (!IsOutlineKind(member.kind)) {
            DrawObject(context, member);
        }
    });
    std::vector<POINT> open;
    if (!runs.empty()) {
        runs = JoinSegments(std::move(runs));
        if (path.kind == KIND_OPEN_PATH) {
            StartAtWidestGap(runs);
        }
        open = RunsToPoints(runs);
    }
    const PolygonSet set = CollectClosedPolygons(path, std::move(open));
    // A path whose members are all of other kinds has been fully drawn by now.
    if (set.counts.empty()) {
        return;
    }
    // Pen and brush come from the path itself, so its outline has one look whatever the members'
    // own settings are.
    PrepareObjectPenBrush(context, path, path.area.path.fillStyle, path.area.path.fillColor);
    const HDC dc = OutputDC(context);
    SetObjectFillMode(dc, path);
    if (set.counts.size() >= 2) {
        PolyPolygon(dc, set.points.data(), set.counts.data(), static_cast<int>(set.counts.size()));
    } else if (path.kind == KIND_OPEN_PATH) {
        // The one polygon's closing copy is left out.
        Polyline(dc, set.points.data(), set.counts[0] - 1);
    } else {
        // Polygon joins the last point to the first itself, so the closing copy isn't passed.
        Polygon(dc, set.points.data(), set.counts[0] - 1);
    }
}

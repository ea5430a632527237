// Shapes as rows of spans in device coordinates, the pixel sets the primitives fill and outline.
#pragma once

#include <vector>

#include "region.h"

namespace win16::gdi {

struct DPoint {
    int x = 0;
    int y = 0;
};

struct Rows {
    int top = 0;
    std::vector<std::vector<Span>> rows;  // rows[i]: the spans of row top + i

    bool empty() const;
};

// The limits the rows are computed in (the clip box in device coordinates), so that huge
// coordinates never make huge loops.
struct Bounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A rectangle with elliptic corners of cw x ch (0 for square corners, the full size for an
// ellipse); pixel (x, y) is in when its centre (x + 0.5, y + 0.5) is.
Rows rounded_rect(int left, int top, int right, int bottom, int cw, int ch, const Bounds& lim);
// Rows minus rows.
Rows subtract(const Rows& a, const Rows& b);
// The pixels of a shape whose four neighbours are all in it.
Rows erode(const Rows& shape);
// The pixels of a shape that have a 4-neighbour outside it: its one-pixel outline.
Rows outline(const Rows& shape);
// Polygons filled by pixel centres with ALTERNATE or WINDING.
Rows polygons(const std::vector<std::vector<DPoint>>& polys, int fill_mode, const Bounds& lim);
// Pixels whose centre is within width / 2 of a segment of the path (round ends and joins).
Rows wide_path(const std::vector<DPoint>& path, int width, const Bounds& lim);
// Keeps the pixels for which keep(x, y) holds.
template <class Keep>
Rows filter(const Rows& in, Keep&& keep) {
    Rows out;
    out.top = in.top;
    out.rows.resize(in.rows.size());
    for (std::size_t i = 0; i < in.rows.size(); ++i) {
        int y = in.top + int(i);
        for (const Span& s : in.rows[i]) {
            for (int x = s.x0; x < s.x1; ++x) {
                if (!keep(x, y)) {
                    continue;
                }
                auto& r = out.rows[i];
                if (!r.empty() && r.back().x1 == x) {
                    r.back().x1 = x + 1;
                } else {
                    r.push_back({x, x + 1});
                }
            }
        }
    }
    return out;
}

}  // namespace win16::gdi

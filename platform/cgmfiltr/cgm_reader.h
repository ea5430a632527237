// The reader of the filter: a binary CGM (ISO 8632-3) as a sequence of primitives.
//
// Read: the delimiters, the metafile descriptor's precisions, colour value extent and defaults
// replacement, the picture descriptor (colour selection, width modes, VDC extent, background),
// the control elements' VDC precisions, the line, fill, edge and colour-table attributes, and
// lines, polylines, polygons and polygon sets, rectangles, circles, ellipses and circular and
// elliptical arcs (open, pie and chord). Every other element is read over by its length and
// named in the skipped list with its count.
//
// The file must begin with BEGIN METAFILE and end with END METAFILE, and every element must lie
// inside the file: anything else is malformed, and then no primitive at all is handed out.
#pragma once

#include <cgmfiltr/cgmfiltr.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

struct CgmSkipped {
    std::string element;
    int count = 0;
};

// Hands the primitives of a well-formed file to `output` in file order; CGM_IMPORT_OK or
// CGM_IMPORT_MALFORMED.
WORD ReadCgm(std::span<const BYTE> bytes, const std::function<void(const CgmPrimitive&)>& output,
             std::vector<CgmSkipped>& skipped);

// "TEXT x3, CELL ARRAY x1": the skipped list as one line.
std::string DescribeSkipped(const std::vector<CgmSkipped>& skipped);

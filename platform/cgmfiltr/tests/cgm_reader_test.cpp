// The filter's reader: files written by plotutils (pic2plot and graph, -T cgm) with the
// primitives they hold, files built element by element for the precisions, colours, fills and
// arcs, and malformed files refused whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cgm_reader.h"

namespace {

struct Out {
    CgmPrimitive p;
    std::vector<std::int16_t> box;
    std::vector<POINT> points;
};

WORD Read(const std::vector<BYTE>& bytes, std::vector<Out>& out, std::vector<CgmSkipped>& skipped) {
    out.clear();
    return ReadCgm(
        bytes,
        [&out](const CgmPrimitive& p) {
            Out o{p, {p.box, p.box + 4}, {}};
            if (p.points) {
                o.points.assign(p.points, p.points + p.pointCount);
            }
            out.push_back(o);
        },
        skipped);
}

std::vector<BYTE> Plotutils(const std::string& command) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("cgmfiltr_" + std::to_string(::getpid()) + ".cgm");
    const int status = std::system((command + " > " + path).c_str());
    EXPECT_EQ(status, 0) << command;
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    return bytes;
}

// A metafile built element by element (short and long forms, big-endian words).
struct Cgm {
    std::vector<BYTE> data;
    Cgm() { Element(0, 1, {}); }
    Cgm& Element(int cls, int id, std::vector<BYTE> params) {
        const std::size_t n = params.size();
        if (n < 31) {
            Word(cls << 12 | id << 5 | int(n));
        } else {
            Word(cls << 12 | id << 5 | 31);
            Word(int(n));
        }
        data.insert(data.end(), params.begin(), params.end());
        if (n & 1) {
            data.push_back(0);
        }
        return *this;
    }
    Cgm& End() { return Element(0, 2, {}); }
    void Word(int v) {
        data.push_back(BYTE((v >> 8) & 0xFF));
        data.push_back(BYTE(v & 0xFF));
    }
};
std::vector<BYTE> Words(std::initializer_list<int> values) {
    std::vector<BYTE> b;
    for (int v : values) {
        b.push_back(BYTE((v >> 8) & 0xFF));
        b.push_back(BYTE(v & 0xFF));
    }
    return b;
}
std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CgmReader, PicturesOfPic2plotComeWithTheirShapes) {
    const auto bytes = Plotutils(
        "printf '.PS\\nbox wid 1 ht 0.5\\nmove\\ncircle rad 0.3\\nmove\\nellipse\\nmove\\narc\\n"
        "move\\nline right 1 up 0.5\\nbox fill 0.5\\n\"hello\"\\n.PE\\n' | pic2plot -T cgm");
    std::vector<Out> out;
    std::vector<CgmSkipped> skipped;
    ASSERT_EQ(Read(bytes, out, skipped), CGM_IMPORT_OK);
    std::vector<WORD> kinds;
    for (const Out& o : out) {
        kinds.push_back(o.p.kind);
    }
    EXPECT_EQ(kinds, (std::vector<WORD>{CGM_RECTANGLE, CGM_ELLIPSE, CGM_ELLIPSE, CGM_ARC, CGM_LINE,
                                        CGM_RECTANGLE}));
    // Shapes lie inside the picture, from left to right as pic placed them, y downwards.
    for (const Out& o : out) {
        EXPECT_GE(o.box[0], 0);
        EXPECT_LE(o.box[2], CGM_PICTURE_SIZE);
    }
    EXPECT_LT(out[0].box[2], out[1].box[0]);
    EXPECT_GT(out[4].box[1], out[4].box[3]);  // the line goes right and up
    // The circle is round; the unfilled box has no fill, the shaded one a solid grey.
    EXPECT_EQ(out[1].box[2] - out[1].box[0], out[1].box[3] - out[1].box[1]);
    EXPECT_NE(out[0].p.fillKind, CGM_FILL_SOLID);
    EXPECT_EQ(out[5].p.fillKind, CGM_FILL_SOLID);
    EXPECT_EQ(GetRValue(out[5].p.fillColor), GetGValue(out[5].p.fillColor));
    EXPECT_EQ(DescribeSkipped(skipped).find("TEXT") != std::string::npos, true)
        << DescribeSkipped(skipped);
}

TEST(CgmReader, GraphsOfGraphAreLinesAndTheirTextIsSkipped) {
    const auto bytes = Plotutils("printf '0 0\\n1 1\\n2 0\\n3 2\\n' | graph -T cgm");
    std::vector<Out> out;
    std::vector<CgmSkipped> skipped;
    ASSERT_EQ(Read(bytes, out, skipped), CGM_IMPORT_OK);
    // The data line: one polyline of the four points, rising and falling.
    const Out* data = nullptr;
    for (const Out& o : out) {
        if (o.p.kind == CGM_POLYLINE && o.points.size() == 4) {
            data = &o;
        }
    }
    ASSERT_NE(data, nullptr);
    EXPECT_LT(data->points[1].y, data->points[0].y);
    EXPECT_GT(data->points[2].y, data->points[1].y);
    EXPECT_LT(data->points[0].x, data->points[3].x);
    EXPECT_NE(DescribeSkipped(skipped).find("TEXT x"), std::string::npos);
}

TEST(CgmReader, PrecisionsColoursFillsAndArcsOfBuiltFiles) {
    // Real VDC in 32-bit floats, direct colour, an extent of 0..2 x 0..1 (2160 x 1080 units).
    Cgm real;
    real.Element(1, 3, Words({1}))
        .Element(3, 2, Words({0, 9, 23}))
        .Element(0, 3, {})
        .Element(2, 2, Words({1}))
        .Element(2, 6, {0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x3F, 0x80, 0, 0})
        .Element(0, 4, {})
        .Element(5, 23, {0, 0, 255, 0})  // fill colour blue
        .Element(5, 22, Words({1}))      // solid
        .Element(4, 11, {0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0})  // (0,0)-(1,0.5)
        .Element(5, 22, Words({3}))
        .Element(5, 24, Words({3}))  // positive slope hatch
        .Element(4, 12,
                 {0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0, 0x3E, 0x80, 0, 0})  // circle at (1, .5) r .25
        .Element(0, 5, {})
        .End();
    std::vector<Out> out;
    std::vector<CgmSkipped> skipped;
    ASSERT_EQ(Read(real.data, out, skipped), CGM_IMPORT_OK);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].box, (std::vector<std::int16_t>{0, 540, 1080, 1080}));
    EXPECT_EQ(out[0].p.fillKind, CGM_FILL_SOLID);
    EXPECT_EQ(out[0].p.fillColor, RGB(0, 0, 255));
    EXPECT_EQ(out[0].p.penStyle, PS_NULL);  // edges are off
    EXPECT_EQ(out[1].box, (std::vector<std::int16_t>{810, 270, 1350, 810}));
    EXPECT_EQ(out[1].p.fillKind, CGM_FILL_HATCH);
    EXPECT_EQ(out[1].p.hatchStyle, HS_BDIAGONAL);

    // Integer VDC over 0..720 (three units a VDC unit), indexed colour through a colour table, edges on, arcs by centre and by three
    // points, a pie and a polygon set of two polygons.
    Cgm indexed;
    indexed.Element(0, 3, {})
        .Element(2, 6, Words({0, 0, 720, 720}))
        .Element(0, 4, {})
        .Element(5, 34, {2, 255, 0, 0, 0, 255, 0})  // entries 2 red, 3 green
        .Element(5, 4, {3, 0})                      // line colour 3
        .Element(5, 3, Words({2, 0}))               // line width 2.0 (scaled, fixed real)
        .Element(5, 2, Words({2}))                  // dashed
        .Element(4, 1, Words({0, 720, 100, 620}))   // a line, two points
        .Element(5, 30, Words({1}))
        .Element(5, 29, {2, 0})
        .Element(5, 22, Words({0}))
        .Element(4, 15, Words({360, 360, 100, 0, 0, 100, 100}))  // quarter circle, right to top
        .Element(4, 16, Words({360, 360, 100, 0, 0, 100, 100, 0}))
        .Element(4, 13, Words({460, 360, 360, 460, 260, 360}))  // top half through the top
        .Element(4, 8, Words({0, 0, 1, 10, 0, 1, 0, 10, 3, 100, 100, 1, 110, 100, 1, 100, 110, 2}))
        .Element(0, 5, {})
        .End();
    ASSERT_EQ(Read(indexed.data, out, skipped), CGM_IMPORT_OK);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].p.kind, CGM_LINE);
    EXPECT_EQ(out[0].box, (std::vector<std::int16_t>{0, 0, 300, 300}));
    EXPECT_EQ(out[0].p.penColor, RGB(0, 255, 0));
    EXPECT_EQ(out[0].p.penStyle, PS_DASH);
    EXPECT_EQ(out[0].p.penWidth, 2);
    // Open arcs are lines (line colour); the pie is a filled shape with its edge.
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(out[i].p.penColor, i == 2 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << i;
        EXPECT_EQ(out[i].box, (std::vector<std::int16_t>{780, 780, 1380, 1380})) << i;
    }
    EXPECT_EQ(out[1].p.kind, CGM_ARC);
    EXPECT_EQ(out[2].p.kind, CGM_PIE);
    // Counter-clockwise as seen: from the right (1380, 1080) up to the top (1080, 780); the
    // arc through three points over the top runs from the right round to the left.
    EXPECT_EQ(out[1].p.arcStart, (POINT{1380, 1080}));
    EXPECT_EQ(out[1].p.arcEnd, (POINT{1080, 780}));
    EXPECT_EQ(out[3].p.arcStart, (POINT{1380, 1080}));
    EXPECT_EQ(out[3].p.arcEnd, (POINT{780, 1080}));
    EXPECT_EQ(out[4].p.kind, CGM_POLYGON);
    EXPECT_EQ(out[4].points.size(), 3u);
    EXPECT_EQ(out[5].points.size(), 3u);
    EXPECT_TRUE(skipped.empty()) << DescribeSkipped(skipped);
}

TEST(CgmReader, MalformedFilesHandOutNothing) {
    const std::vector<BYTE> whole = Cgm()
                                        .Element(0, 3, {})
                                        .Element(0, 4, {})
                                        .Element(4, 11, Words({0, 0, 10, 10}))
                                        .Element(0, 5, {})
                                        .End()
                                        .data;
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases{
        {"empty", {}},
        {"not starting with BEGIN METAFILE", std::vector<BYTE>(whole.begin() + 2, whole.end())},
        {"no END METAFILE", std::vector<BYTE>(whole.begin(), whole.end() - 2)},
        {"an element longer than the file",
         Cgm().Element(4, 11, Words({0, 0, 10, 10})).data + Words({0x417F})},
        {"a long form past the end", Cgm().data + Words({0x417F, 0x0100, 1, 2})},
        {"an integer precision of 12 bits", Cgm().Element(1, 4, Words({12})).End().data},
        {"a real precision of no known form", Cgm().Element(1, 5, Words({0, 5, 5})).End().data},
        {"a rectangle of one point", Cgm().Element(4, 11, Words({0, 0})).End().data},
        {"defaults holding a delimiter", Cgm().Element(1, 12, Words({0x0040})).End().data},
    };
    for (std::size_t n = 0; n < whole.size(); ++n) {
        cases.push_back(
            {"cut short", std::vector<BYTE>(whole.begin(), whole.begin() + std::ptrdiff_t(n))});
    }
    for (const Case& c : cases) {
        std::vector<Out> out;
        std::vector<CgmSkipped> skipped;
        EXPECT_EQ(Read(c.bytes, out, skipped), CGM_IMPORT_MALFORMED)
            << c.name << " " << c.bytes.size();
        EXPECT_TRUE(out.empty()) << c.name;
    }
    std::vector<Out> out;
    std::vector<CgmSkipped> skipped;
    EXPECT_EQ(Read(whole, out, skipped), CGM_IMPORT_OK);
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace

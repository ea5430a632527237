/*
 * Reads a binary CGM metafile and hands its drawable elements to a callback as Windows-style
 * primitives. ReadCgm runs a Reader over the bytes. The Reader cuts them into elements, and a
 * Params cursor decodes each element's parameters with the precisions held in a shared State.
 * Attribute elements change that State and drawing elements append a Shape built from it, so the
 * order of elements decides how a shape looks and where it lands. The callback first runs after
 * the whole metafile has been read, so a malformed one yields no output. Elements without a
 * handler are counted by name and reading goes on.
 */
#include "cgm_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>

namespace {

// A primitive with the storage its pointers lead to.
struct Shape {
    // Its box and points pointers are set in ReadCgm, once the vector of shapes has stopped
    // growing; set earlier, they would dangle after a reallocation.
    CgmPrimitive primitive;
    // Left, top, right and bottom for rectangles, ellipses and arcs; for a line, its two end
    // points in drawing order. Polylines and polygons leave it zero.
    std::array<std::int16_t, 4> box{};
    std::vector<POINT> points;
};

// Layout of a real number in the file. Params::Real decodes fixed reals of whole-byte widths and
// the floating pairs 8/24 and 11/53.
struct RealPrecision {
    bool fixed = true;
    int first = 16;  // exponent bits of a floating real, whole-part bits of a fixed one
    int second = 16;
};

// A position or a direction in VDC, before Map turns it into logical units.
struct Point {
    double x = 0, y = 0;
};

// The state the elements of one metafile set.
struct State {
    // The fields start with the values that hold until an element changes them, so a file that
    // sets nothing can still be drawn.
    bool vdcReal = false;
    int integerBits = 16;
    RealPrecision real;
    int indexBits = 16;
    int colourBits = 8;
    int colourIndexBits = 8;
    std::array<double, 3> colourMin{0, 0, 0};
    std::array<double, 3> colourMax{255, 255, 255};
    int vdcIntegerBits = 16;
    RealPrecision vdcRealPrecision;
    // Chooses how Colour reads a value, as a table index or as three components. The background
    // and the table's entries are direct colours in either mode.
    bool indexedColour = true;
    // Tells both how the width is read (a real factor or a VDC length) and how PenWidth turns it
    // into pen units.
    bool lineWidthScaled = true;
    bool edgeWidthScaled = true;
    Point extentLow{0, 0};
    Point extentHigh{32767, 32767};
    // Keeps a later VDC TYPE element from replacing an extent the file gave itself.
    bool extentSet = false;
    COLORREF background = RGB(255, 255, 255);
    std::array<COLORREF, 256> table{};
    int lineType = 1;
    double lineWidth = 1;
    COLORREF lineColour = RGB(0, 0, 0);
    int interior = 0;  // hollow
    COLORREF fillColour = RGB(0, 0, 0);
    int hatch = 1;
    int edgeType = 1;
    double edgeWidth = 1;
    COLORREF edgeColour = RGB(0, 0, 0);
    bool edgeVisible = false;

    // Entry 0 is white and the others black until COLOUR TABLE elements fill them.
    State() {
        table.fill(RGB(0, 0, 0));
        table[0] = RGB(255, 255, 255);
    }
};

// A cursor over one element's parameters. A failed read clears ok_ and moves to the end, so later
// reads fail too and give 0. Callers can therefore read several values in a row and test ok() once
// before using them.
class Params {
  public:
    Params(std::span<const BYTE> bytes, const State& state) : b_(bytes), s_(state) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return at_ >= b_.size(); }
    std::size_t Left() const { return at_ < b_.size() ? b_.size() - at_ : 0; }

    // Two's complement of the given width: 16 bits of 0xFFFE are 65534 unsigned, the sign bit is
    // set, and 65534 - 65536 gives -2.
    long Signed(int bits) {
        const unsigned long u = Unsigned(bits);
        const unsigned long sign = 1ul << (bits - 1);
        return (u & sign) ? long(u) - long(sign << 1) : long(u);
    }
    // Big-endian, one to four whole bytes. Another width, or too few bytes left, is a failure
    // rather than a partial value.
    unsigned long Unsigned(int bits) {
        const int bytes = bits / 8;
        if (bits % 8 != 0 || bytes < 1 || bytes > 4 || Left() < std::size_t(bytes)) {
            ok_ = false;
            at_ = b_.size();
            return 0;
        }
        unsigned long v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = v << 8 | b_[at_++];
        }
        return v;
    }
    int Enum() { return int(Signed(16)); }
    long Integer() { return Signed(s_.integerBits); }
    long Index() { return Signed(s_.indexBits); }
    // A fixed real is a signed whole part plus an unsigned fraction: with 16/16, the words 0xFFFF
    // and 0x8000 give -1 + 0.5 = -0.5. The fraction is added even to a negative whole part.
    double Real(const RealPrecision& p) {
        if (p.fixed) {
            const long whole = Signed(p.first);
            const unsigned long fraction = Unsigned(p.second);
            return double(whole) + double(fraction) / std::ldexp(1.0, p.second);
        }
        // The bytes are gathered into an integer first, so the float comes out right whatever the
        // host's byte order: 0x3F800000 is 1.0. Infinities and NaN become 0, which keeps them out
        // of the coordinate arithmetic.
        if (p.first == 8 && p.second == 24) {
            const std::uint32_t bits = std::uint32_t(Unsigned(32));
            float f;
            std::memcpy(&f, &bits, 4);
            return std::isfinite(f) ? f : 0;
        }
        if (p.first == 11 && p.second == 53) {
            // The high half stands first in the file. Separate declarators are evaluated in order,
            // so the two reads cannot change places.
            const std::uint64_t high = Unsigned(32), low = Unsigned(32);
            const std::uint64_t bits = high << 32 | low;
            double d;
            std::memcpy(&d, &bits, 8);
            return std::isfinite(d) ? d : 0;
        }
        ok_ = false;
        at_ = b_.size();
        return 0;
    }
    double Real() { return Real(s_.real); }
    double Vdc() {
        return s_.vdcReal ? Real(s_.vdcRealPrecision) : double(Signed(s_.vdcIntegerBits));
    }
    // x is read in a statement of its own so that it is taken from the bytes before y.
    Point VdcPoint() {
        const double x = Vdc();
        return {x, Vdc()};
    }
    // Scales each component from the colour value extent to 0..255. With 16 bits and an extent of
    // 0 to 65535, 32768 becomes 127.502 and rounds to 128. An extent of zero width leaves the
    // value unscaled, and the clamp keeps it within a BYTE.
    COLORREF Direct() {
        std::array<double, 3> c{};
        for (int i = 0; i < 3; ++i) {
            const double v = double(Unsigned(s_.colourBits));
            const double range = s_.colourMax[i] - s_.colourMin[i];
            c[i] = range != 0 ? (v - s_.colourMin[i]) * 255.0 / range : v;
            c[i] = std::clamp(std::round(c[i]), 0.0, 255.0);
        }
        return RGB(BYTE(c[0]), BYTE(c[1]), BYTE(c[2]));
    }
    // The index is looked up when the attribute is read and the result is stored as a colour, so a
    // later COLOUR TABLE does not recolour attributes already set. Indexes past 255 wrap: 256 is
    // entry 0.
    COLORREF Colour() {
        if (!s_.indexedColour) {
            return Direct();
        }
        const unsigned long index = Unsigned(s_.colourIndexBits);
        return s_.table[index % s_.table.size()];
    }
    // A size in the width mode given: a VDC length when absolute, else a scale factor.
    double Width(bool scaled) { return scaled ? Real() : Vdc(); }
    void Skip(std::size_t n) { at_ = std::min(b_.size(), at_ + n); }

  private:
    std::span<const BYTE> b_;
    // Refers to the Reader's live state, so a precision changed by one element applies from the
    // next read on.
    const State& s_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Names for the report of skipped elements, keyed by class << 8 | id as in Handle: 0x0404 is class
// 4, element 4. None of the keys has a case in Handle. The map is built on the first call and
// kept.
const std::map<int, const char*>& ElementNames() {
    static const std::map<int, const char*> names{
        {0x0000, "NO-OP"},
        {0x0006, "BEGIN SEGMENT"},
        {0x0007, "END SEGMENT"},
        {0x0008, "BEGIN FIGURE"},
        {0x0009, "END FIGURE"},
        {0x0101, "METAFILE VERSION"},
        {0x0102, "METAFILE DESCRIPTION"},
        {0x010B, "METAFILE ELEMENT LIST"},
        {0x010D, "FONT LIST"},
        {0x010E, "CHARACTER SET LIST"},
        {0x010F, "CHARACTER CODING ANNOUNCER"},
        {0x0109, "MAXIMUM COLOUR INDEX"},
        {0x0201, "SCALING MODE"},
        {0x0204, "MARKER SIZE SPECIFICATION MODE"},
        {0x0305, "CLIP RECTANGLE"},
        {0x0306, "CLIP INDICATOR"},
        {0x0303, "AUXILIARY COLOUR"},
        {0x0304, "TRANSPARENCY"},
        {0x0403, "POLYMARKER"},
        {0x0404, "TEXT"},
        {0x0405, "RESTRICTED TEXT"},
        {0x0406, "APPEND TEXT"},
        {0x0409, "CELL ARRAY"},
        {0x040A, "GENERALIZED DRAWING PRIMITIVE"},
        {0x0506, "MARKER TYPE"},
        {0x0507, "MARKER SIZE"},
        {0x0508, "MARKER COLOUR"},
        {0x050A, "TEXT FONT INDEX"},
        {0x050B, "TEXT PRECISION"},
        {0x050C, "CHARACTER EXPANSION FACTOR"},
        {0x050D, "CHARACTER SPACING"},
        {0x050E, "TEXT COLOUR"},
        {0x050F, "CHARACTER HEIGHT"},
        {0x0510, "CHARACTER ORIENTATION"},
        {0x0511, "TEXT PATH"},
        {0x0512, "TEXT ALIGNMENT"},
        {0x0513, "CHARACTER SET INDEX"},
        {0x0514, "ALTERNATE CHARACTER SET INDEX"},
        {0x0519, "PATTERN INDEX"},
        {0x051F, "FILL REFERENCE POINT"},
        {0x0520, "PATTERN TABLE"},
        {0x0521, "PATTERN SIZE"},
        {0x0523, "ASPECT SOURCE FLAGS"},
        {0x0601, "ESCAPE"},
        {0x0701, "MESSAGE"},
        {0x0702, "APPLICATION DATA"},
    };
    return names;
}

// Type 1 and unknown types are drawn solid.
int PenStyleOf(int cgmType) {
    switch (cgmType) {
        case 2:
            return PS_DASH;
        case 3:
            return PS_DOT;
        case 4:
            return PS_DASHDOT;
        case 5:
            return PS_DASHDOTDOT;
        default:
            return PS_SOLID;
    }
}

// Index 1 and unknown indexes become horizontal lines.
BYTE HatchOf(int index) {
    switch (index) {
        case 2:
            return HS_VERTICAL;
        case 3:
            return HS_BDIAGONAL;  // positive slope
        case 4:
            return HS_FDIAGONAL;  // negative slope
        case 5:
            return HS_CROSS;
        case 6:
            return HS_DIAGCROSS;
        default:
            return HS_HORIZONTAL;
    }
}

// Walks the elements of one metafile. A false result from any step stops the walk and makes the
// whole import fail.
class Reader {
  public:
    Reader(std::span<const BYTE> bytes, std::vector<CgmSkipped>& skipped)
        : bytes_(bytes), skipped_(skipped) {}

    // The first element must be BEGIN METAFILE (class 0, id 1), and success needs an END METAFILE;
    // bytes after it are not looked at. Element consumes at least two bytes on success, so the
    // loop ends. Shapes gathered before a failure stay in the vector, and the caller must drop
    // them.
    bool Run(std::vector<Shape>& shapes) {
        shapes_ = &shapes;
        bool first = true;
        while (at_ < bytes_.size()) {
            int cls = 0, id = 0;
            std::vector<BYTE> params;
            if (!Element(bytes_, at_, cls, id, params)) {
                return false;
            }
            if (first && !(cls == 0 && id == 1)) {
                return false;
            }
            first = false;
            if (cls == 0 && id == 2) {
                return true;  // END METAFILE
            }
            if (!Handle(cls, id, params)) {
                return false;
            }
        }
        return false;  // no END METAFILE
    }

  private:
    // One element at `at`: its class, id and parameters (partitions joined), `at` past its
    // padding. False when it does not lie inside the bytes.
    static bool Element(std::span<const BYTE> b, std::size_t& at, int& cls, int& id,
                        std::vector<BYTE>& params) {
        if (b.size() - at < 2) {
            return false;
        }
        // The header word holds four bits of class, seven of id and five of length: 0x4022 is
        // class 4, id 1 with 2 parameter bytes.
        const unsigned head = unsigned(b[at] << 8 | b[at + 1]);
        at += 2;
        cls = int(head >> 12);
        id = int((head >> 5) & 0x7F);
        unsigned length = head & 0x1F;
        bool more = false;
        // 31 marks the long form, where the length stands in words of its own. The top bit says
        // that another partition follows: 0x8005 means 5 bytes here, one byte of padding, then a
        // further length word. The parts are appended to params, so a value may straddle two of
        // them.
        if (length == 31) {
            do {
                if (b.size() - at < 2) {
                    return false;
                }
                const unsigned word = unsigned(b[at] << 8 | b[at + 1]);
                at += 2;
                more = (word & 0x8000) != 0;
                length = word & 0x7FFF;
                if (!Take(b, at, length, params)) {
                    return false;
                }
            } while (more);
            return true;
        }
        return Take(b, at, length, params);
    }

    // Appends length bytes to params and steps over the padding that brings an odd length to an
    // even one.
    static bool Take(std::span<const BYTE> b, std::size_t& at, unsigned length,
                     std::vector<BYTE>& params) {
        const std::size_t padded = length + (length & 1);
        if (b.size() - at < length) {
            return false;
        }
        params.insert(params.end(), b.begin() + std::ptrdiff_t(at),
                      b.begin() + std::ptrdiff_t(at + length));
        // The padding byte may be absent at the very end of the bytes. Stopping at the size keeps
        // at <= b.size(), on which the unsigned subtractions here and in Element depend.
        at += std::min(padded, b.size() - at);
        return true;
    }

    // Adds one to the element's count, or appends it with 1, so the list keeps the order of first
    // appearance. An element missing from the table is reported by its numbers.
    void Skip(int cls, int id) {
        const auto& names = ElementNames();
        const auto found = names.find(cls << 8 | id);
        const std::string name = found != names.end() ? found->second
                                                      : "CLASS " + std::to_string(cls) +
                                                            " ELEMENT " + std::to_string(id);
        for (CgmSkipped& s : skipped_) {
            if (s.element == name) {
                ++s.count;
                return;
            }
        }
        skipped_.push_back({name, 1});
    }

    // The widths Params::Unsigned can read. Refusing others as soon as they are set keeps them
    // from reaching later reads.
    static bool PrecisionOk(int bits) {
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }

    // Accepts the fixed forms 16/16 and 32/32 and the floating forms 9/23 and 12/52. `out` is left
    // alone on failure.
    static bool ReadRealPrecision(Params& p, RealPrecision& out) {
        RealPrecision r;
        r.fixed = p.Enum() == 1;
        r.first = int(p.Integer());
        r.second = int(p.Integer());
        const bool valid =
            r.fixed ? (r.first == 16 && r.second == 16) || (r.first == 32 && r.second == 32)
                    : (r.first == 9 && r.second == 23) || (r.first == 12 && r.second == 52);
        if (!p.ok() || !valid) {
            return false;
        }
        // Floating forms are kept as the bit widths of their IEEE layout.
        if (!r.fixed) {
            // The file counts the sign with the exponent, 9 + 23 = 32 bits; the stored pair counts
            // it with the fraction, 8 + 24 = 32. Params::Real tests for the stored pairs.
            r = r.first == 9 ? RealPrecision{false, 8, 24} : RealPrecision{false, 11, 53};
        }
        out = r;
        return true;
    }

    // Applies one element to the state or turns it into shapes. False means unreadable parameters
    // or a refused precision; an element without a case is counted by Skip and is no failure.
    bool Handle(int cls, int id, const std::vector<BYTE>& bytes) {
        Params p(bytes, s_);
        switch (cls << 8 | id) {
            case 0x0001:  // BEGIN METAFILE
            case 0x0003:  // BEGIN PICTURE
            case 0x0004:  // BEGIN PICTURE BODY
            case 0x0005:  // END PICTURE
                return true;
            case 0x0103: {  // VDC TYPE
                s_.vdcReal = p.Enum() == 1;
                // Real coordinates bring a default extent of the unit square in place of 0..32767,
                // unless the file has already given one.
                if (s_.vdcReal && !s_.extentSet) {
                    s_.extentLow = {0, 0};
                    s_.extentHigh = {1, 1};
                }
                return p.ok();
            }
            case 0x0104:  // INTEGER PRECISION
                // The new precision is itself read with the old one, as the assignment follows the
                // read. The same holds for the integers of the other precision elements, which use
                // this width.
                s_.integerBits = int(p.Integer());
                return p.ok() && PrecisionOk(s_.integerBits);
            case 0x0105:  // REAL PRECISION
                return ReadRealPrecision(p, s_.real);
            case 0x0106:  // INDEX PRECISION
                s_.indexBits = int(p.Integer());
                return p.ok() && PrecisionOk(s_.indexBits);
            case 0x0107:  // COLOUR PRECISION
                s_.colourBits = int(p.Integer());
                return p.ok() && PrecisionOk(s_.colourBits);
            case 0x0108:  // COLOUR INDEX PRECISION
                s_.colourIndexBits = int(p.Integer());
                return p.ok() && PrecisionOk(s_.colourIndexBits);
            case 0x010A:  // COLOUR VALUE EXTENT
                // All three minimums come first, then the three maximums, each in the current
                // colour precision.
                for (auto* extent : {&s_.colourMin, &s_.colourMax}) {
                    for (double& v : *extent) {
                        v = double(p.Unsigned(s_.colourBits));
                    }
                }
                return p.ok();
            case 0x010C:  // METAFILE DEFAULTS REPLACEMENT: elements inside
                return Defaults(bytes);
            case 0x0202:  // COLOUR SELECTION MODE
                s_.indexedColour = p.Enum() == 0;
                return p.ok();
            case 0x0203:  // LINE WIDTH SPECIFICATION MODE
                s_.lineWidthScaled = p.Enum() != 0;
                return p.ok();
            case 0x0205:  // EDGE WIDTH SPECIFICATION MODE
                s_.edgeWidthScaled = p.Enum() != 0;
                return p.ok();
            case 0x0206:  // VDC EXTENT
                s_.extentLow = p.VdcPoint();
                s_.extentHigh = p.VdcPoint();
                s_.extentSet = true;
                return p.ok();
            case 0x0207:  // BACKGROUND COLOUR
                s_.background = p.Direct();
                return p.ok();
            case 0x0301:  // VDC INTEGER PRECISION
                s_.vdcIntegerBits = int(p.Integer());
                return p.ok() && PrecisionOk(s_.vdcIntegerBits);
            case 0x0302:  // VDC REAL PRECISION
                return ReadRealPrecision(p, s_.vdcRealPrecision);
            case 0x0502:
                s_.lineType = int(p.Index());
                return p.ok();
            case 0x0503:
                s_.lineWidth = p.Width(s_.lineWidthScaled);
                return p.ok();
            case 0x0504:
                s_.lineColour = p.Colour();
                return p.ok();
            case 0x0516:
                s_.interior = p.Enum();
                return p.ok();
            case 0x0517:
                s_.fillColour = p.Colour();
                return p.ok();
            case 0x0518:
                s_.hatch = int(p.Index());
                return p.ok();
            case 0x051B:
                s_.edgeType = int(p.Index());
                return p.ok();
            case 0x051C:
                s_.edgeWidth = p.Width(s_.edgeWidthScaled);
                return p.ok();
            case 0x051D:
                s_.edgeColour = p.Colour();
                return p.ok();
            case 0x051E:
                s_.edgeVisible = p.Enum() == 1;
                return p.ok();
            case 0x0522: {  // COLOUR TABLE
                // A start index followed by direct colours for consecutive entries. Leftover bytes
                // too few for a whole colour are ignored, and entries past 255 wrap to the start
                // of the table.
                unsigned long index = p.Unsigned(s_.colourIndexBits);
                const std::size_t one = std::size_t(s_.colourBits / 8) * 3;
                while (p.ok() && p.Left() >= one) {
                    const COLORREF c = p.Direct();
                    s_.table[index++ % s_.table.size()] = c;
                }
                return p.ok();
            }
            case 0x0401:
                return Polyline(p);
            case 0x0402:
                return DisjointPolyline(p);
            case 0x0407:
                return PolygonElement(p, false);
            case 0x0408:
                return PolygonElement(p, true);
            case 0x040B:
                return RectangleElement(p);
            case 0x040C:
                return Circle(p);
            case 0x040D:
                return Arc3(p, false);
            case 0x040E:
                return Arc3(p, true);
            case 0x040F:
                return ArcCentre(p, false);
            case 0x0410:
                return ArcCentre(p, true);
            case 0x0411:
                return EllipseElement(p);
            case 0x0412:
                return EllipticalArc(p, false);
            case 0x0413:
                return EllipticalArc(p, true);
            default:
                Skip(cls, id);
                return true;
        }
    }

    // The parameters are themselves a run of elements, applied to the same state at once. Class 0
    // elements are refused inside it. A nested replacement recurses, but on fewer bytes each time,
    // so it ends.
    bool Defaults(const std::vector<BYTE>& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            int cls = 0, id = 0;
            std::vector<BYTE> params;
            if (!Element(bytes, at, cls, id, params) || cls == 0 || !Handle(cls, id, params)) {
                return false;
            }
        }
        return true;
    }

    // VDC to logical units.
    double Scale() const {
        // The longer side of the extent fills CGM_PICTURE_SIZE, and using one factor for both axes
        // keeps the proportions. An extent without size gives 1 instead of a division by zero.
        const double w = std::abs(s_.extentHigh.x - s_.extentLow.x);
        const double h = std::abs(s_.extentHigh.y - s_.extentLow.y);
        const double side = std::max(w, h);
        return side > 0 ? CGM_PICTURE_SIZE / side : 1;
    }
    // Coordinates outside the 16-bit range stop at its ends instead of wrapping to the other side
    // of the picture.
    static std::int16_t Clamp(double v) {
        return std::int16_t(std::clamp(std::lround(v), -32768l, 32767l));
    }
    // With an extent from (0,0) to (200,100) and s = CGM_PICTURE_SIZE / 200, the point (50,75)
    // becomes (50s, 25s): x counts from the left edge, y down from the top. The extent in force
    // when the element is read is the one used.
    POINT Map(Point v) const {
        const double s = Scale();
        const double left = std::min(s_.extentLow.x, s_.extentHigh.x);
        const double top = std::max(s_.extentLow.y, s_.extentHigh.y);
        // y grows upwards in VDC unless the extent says otherwise.
        const bool up = s_.extentHigh.y >= s_.extentLow.y;
        const double y = up ? (top - v.y) : (v.y - top);
        return {Clamp((v.x - left) * s), Clamp(y * s)};
    }
    int Length(double vdc) const { return int(std::lround(std::abs(vdc) * Scale())); }
    // A scale factor is taken as a number of pen units, so 2.4 gives 2, while an absolute width is
    // scaled like a coordinate. The result stays within 1..255, so a very thin line keeps width 1.
    WORD PenWidth(double width, bool scaled) const {
        const long w = scaled ? std::lround(width) : std::lround(std::abs(width) * Scale());
        return WORD(std::clamp(w, 1l, 255l));
    }

    // Appends a shape with the current attributes. The reference points into the vector and holds
    // until the next Add, so callers fill in the geometry right away.
    Shape& Add(WORD kind, bool filled) {
        shapes_->push_back(Shape{});
        Shape& shape = shapes_->back();
        CgmPrimitive& r = shape.primitive;
        r.kind = kind;
        r.background = s_.background;
        r.fillColor = s_.fillColour;
        // Open shapes take the line attributes and have no fill; closed ones take the interior and
        // edge attributes below.
        if (!filled) {
            r.penStyle = WORD(PenStyleOf(s_.lineType));
            r.penWidth = PenWidth(s_.lineWidth, s_.lineWidthScaled);
            r.penColor = s_.lineColour;
            r.fillKind = CGM_FILL_NONE;
            return shape;
        }
        switch (s_.interior) {
            case 0:  // hollow: the boundary in the fill colour
                r.fillKind = CGM_FILL_HOLLOW;
                break;
            case 3:
                r.fillKind = CGM_FILL_HATCH;
                r.hatchStyle = HatchOf(s_.hatch);
                break;
            case 4:
                r.fillKind = CGM_FILL_NONE;
                break;
            // Solid covers interior 1 and also 2 and unknown values, so those areas are still
            // filled.
            default:
                r.fillKind = CGM_FILL_SOLID;
                break;
        }
        // A visible edge comes before the hollow case, so a hollow shape with an edge is outlined
        // in the edge's colour. Without an edge, other interiors get no outline at all.
        if (s_.edgeVisible) {
            r.penStyle = WORD(PenStyleOf(s_.edgeType));
            r.penWidth = PenWidth(s_.edgeWidth, s_.edgeWidthScaled);
            r.penColor = s_.edgeColour;
        } else if (s_.interior == 0) {
            r.penStyle = PS_SOLID;
            r.penWidth = 1;
            r.penColor = s_.fillColour;
        } else {
            r.penStyle = PS_NULL;
            r.penColor = s_.fillColour;
        }
        return shape;
    }

    void PointShape(WORD kind, bool filled, std::vector<POINT> points) {
        Shape& shape = Add(kind, filled);
        shape.points = std::move(points);
    }

    // Reads to the end of the parameters. A coordinate cut short clears p.ok(), so callers must
    // test that before they use the points; empty parameters give an empty list without failing.
    std::vector<POINT> Points(Params& p) {
        std::vector<POINT> points;
        while (p.ok() && !p.AtEnd()) {
            const Point v = p.VdcPoint();
            if (p.ok()) {
                points.push_back(Map(v));
            }
        }
        return points;
    }

    // The end points keep their order, unlike the corners in BoxShape, because sorting them would
    // turn a rising line into a falling one.
    void Line(POINT a, POINT b) {
        Shape& shape = Add(CGM_LINE, false);
        shape.box = {std::int16_t(a.x), std::int16_t(a.y), std::int16_t(b.x), std::int16_t(b.y)};
    }

    // Fewer than two readable points draw nothing and are no failure. Two points become a
    // CGM_LINE, more a CGM_POLYLINE.
    bool Polyline(Params& p) {
        std::vector<POINT> points = Points(p);
        if (!p.ok() || points.size() < 2) {
            return p.ok();
        }
        if (points.size() == 2) {
            Line(points[0], points[1]);
        } else {
            PointShape(CGM_POLYLINE, false, std::move(points));
        }
        return true;
    }

    bool DisjointPolyline(Params& p) {
        const std::vector<POINT> points = Points(p);
        // Points 0 and 1 make the first line, 2 and 3 the next; an odd last point is dropped. If
        // reading failed, no line is added.
        for (std::size_t i = 0; p.ok() && i + 1 < points.size(); i += 2) {
            Line(points[i], points[i + 1]);
        }
        return p.ok();
    }

    // In a set, each point carries a flag, and 2 or 3 ends the current polygon. Other flags just
    // add the point, so whether a single side is visible is not kept. Polygons of one point are
    // dropped.
    bool PolygonElement(Params& p, bool set) {
        std::vector<POINT> points;
        while (p.ok() && !p.AtEnd()) {
            const Point v = p.VdcPoint();
            const int flag = set ? p.Enum() : 0;
            if (!p.ok()) {
                break;
            }
            points.push_back(Map(v));
            if (set && (flag == 2 || flag == 3)) {  // close invisible, close visible
                if (points.size() >= 2) {
                    PointShape(CGM_POLYGON, true, std::move(points));
                }
                // A moved-from vector has unspecified contents; clearing it gives the next polygon
                // an empty start.
                points.clear();
            }
        }
        // The last polygon need not carry a closing flag, and a plain polygon has none, so both
        // are added here.
        if (p.ok() && points.size() >= 2) {
            PointShape(CGM_POLYGON, true, std::move(points));
        }
        return p.ok();
    }

    // Sorts the corners after mapping. Map turns the y axis over, so the corner with the lower VDC
    // y usually ends up at the bottom.
    void BoxShape(WORD kind, POINT a, POINT b) {
        Shape& shape = Add(kind, true);
        shape.box = {std::int16_t(std::min(a.x, b.x)), std::int16_t(std::min(a.y, b.y)),
                     std::int16_t(std::max(a.x, b.x)), std::int16_t(std::max(a.y, b.y))};
    }

    bool RectangleElement(Params& p) {
        const Point a = p.VdcPoint(), b = p.VdcPoint();
        if (p.ok()) {
            BoxShape(CGM_RECTANGLE, Map(a), Map(b));
        }
        return p.ok();
    }

    bool Circle(Params& p) {
        const Point c = p.VdcPoint();
        const double r = std::abs(p.Vdc());
        if (p.ok()) {
            BoxShape(CGM_ELLIPSE, Map({c.x - r, c.y - r}), Map({c.x + r, c.y + r}));
        }
        return p.ok();
    }

    // An arc of the ellipse with the axis-aligned radii about the centre, counter-clockwise in
    // VDC from the start to the end direction. `close`: -1 open, 0 pie, 1 chord.
    void ArcShape(Point c, double rx, double ry, Point start, Point end, int close) {
        const WORD kind = close < 0 ? CGM_ARC : close == 0 ? CGM_PIE : CGM_CHORD;
        // An open arc is a line and takes the line attributes; a pie or chord takes the fill and
        // edge attributes.
        Shape& shape = Add(kind, close >= 0);
        const POINT a = Map({c.x - rx, c.y - ry}), b = Map({c.x + rx, c.y + ry});
        shape.box = {std::int16_t(std::min(a.x, b.x)), std::int16_t(std::min(a.y, b.y)),
                     std::int16_t(std::max(a.x, b.x)), std::int16_t(std::max(a.y, b.y))};
        // Counter-clockwise as the picture is seen, as Windows draws arcs on the screen.
        shape.primitive.arcStart = Map({c.x + start.x, c.y + start.y});
        shape.primitive.arcEnd = Map({c.x + end.x, c.y + end.y});
    }

    bool Arc3(Params& p, bool closed) {
        const Point a = p.VdcPoint(), m = p.VdcPoint(), b = p.VdcPoint();
        const int close = closed ? p.Enum() : -1;
        if (!p.ok()) {
            return false;
        }
        // The circle through the three points; collinear points are a line.
        const double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
        if (std::abs(d) < 1e-9) {
            // Also taken for a closed arc, which then becomes a plain line with the line
            // attributes. The middle point is not used.
            Line(Map(a), Map(b));
            return true;
        }
        const double aa = a.x * a.x + a.y * a.y, mm = m.x * m.x + m.y * m.y,
                     bb = b.x * b.x + b.y * b.y;
        // The circumcentre. For a (1,0), m (0,1) and b (-1,0), d is 4 and the centre comes out as
        // (0,0) with radius 1.
        const Point c{(aa * (m.y - b.y) + mm * (b.y - a.y) + bb * (a.y - m.y)) / d,
                      (aa * (b.x - m.x) + mm * (a.x - b.x) + bb * (m.x - a.x)) / d};
        const double r = std::hypot(a.x - c.x, a.y - c.y);
        Point start{a.x - c.x, a.y - c.y}, end{b.x - c.x, b.y - c.y};
        // The arc runs from a through m to b: clockwise when m lies to the right of a to b.
        if (d < 0) {
            // ArcShape runs counter-clockwise, so a clockwise arc is given with its ends
            // exchanged. With m at (0,-1) in the example above, d is -4, and counter-clockwise
            // from (-1,0) to (1,0) passes through m.
            std::swap(start, end);
        }
        ArcShape(c, r, r, start, end, close);
        return true;
    }

    bool ArcCentre(Params& p, bool closed) {
        const Point c = p.VdcPoint();
        // Braces evaluate their initialisers from left to right, so x is read before y;
        // parentheses would not promise that order.
        const Point start{p.Vdc(), p.Vdc()}, end{p.Vdc(), p.Vdc()};
        const double r = std::abs(p.Vdc());
        const int close = closed ? p.Enum() : -1;
        if (!p.ok()) {
            return false;
        }
        ArcShape(c, r, r, start, end, close);
        return true;
    }

    // An ellipse whose conjugate diameters lie on the axes keeps its form; any other is
    // handed out as a polygon of its outline.
    static bool AxisAligned(Point d1, Point d2) {
        return (std::abs(d1.y) < 1e-9 && std::abs(d2.x) < 1e-9) ||
               (std::abs(d1.x) < 1e-9 && std::abs(d2.y) < 1e-9);
    }

    bool EllipseElement(Params& p) {
        const Point c = p.VdcPoint(), e1 = p.VdcPoint(), e2 = p.VdcPoint();
        if (!p.ok()) {
            return false;
        }
        const Point d1{e1.x - c.x, e1.y - c.y}, d2{e2.x - c.x, e2.y - c.y};
        if (AxisAligned(d1, d2)) {
            // One term of each sum is practically zero, so the sums work whichever diameter lies
            // on which axis: d1 (0,3) and d2 (5,0) give rx = 5 and ry = 3.
            const double rx = std::abs(d1.x) + std::abs(d2.x), ry = std::abs(d1.y) + std::abs(d2.y);
            BoxShape(CGM_ELLIPSE, Map({c.x - rx, c.y - ry}), Map({c.x + rx, c.y + ry}));
            return true;
        }
        std::vector<POINT> outline;
        for (int i = 0; i < 64; ++i) {
            const double t = 2 * std::numbers::pi * i / 64;
            // The centre plus d1 cos t plus d2 sin t traces the ellipse for any pair of conjugate
            // radii: step 0 lands on e1 and step 16, a quarter turn, on e2. The last point is not
            // repeated.
            outline.push_back(Map({c.x + d1.x * std::cos(t) + d2.x * std::sin(t),
                                   c.y + d1.y * std::cos(t) + d2.y * std::sin(t)}));
        }
        PointShape(CGM_POLYGON, true, std::move(outline));
        return true;
    }

    bool EllipticalArc(Params& p, bool closed) {
        const Point c = p.VdcPoint(), e1 = p.VdcPoint(), e2 = p.VdcPoint();
        const Point start{p.Vdc(), p.Vdc()}, end{p.Vdc(), p.Vdc()};
        const int close = closed ? p.Enum() : -1;
        if (!p.ok()) {
            return false;
        }
        const Point d1{e1.x - c.x, e1.y - c.y}, d2{e2.x - c.x, e2.y - c.y};
        const double rx = std::abs(d1.x) + std::abs(d2.x), ry = std::abs(d1.y) + std::abs(d2.y);
        // A tilted or flat arc is counted as skipped instead of failing the import. Neither id is
        // in ElementNames, so the report reads "CLASS 4 ELEMENT 18" or 19.
        if (!AxisAligned(d1, d2) || rx == 0 || ry == 0) {
            Skip(4, closed ? 19 : 18);
            return true;
        }
        ArcShape(c, rx, ry, start, end, close);
        return true;
    }

    std::span<const BYTE> bytes_;
    // Start of the next element; never beyond bytes_.size().
    std::size_t at_ = 0;
    std::vector<CgmSkipped>& skipped_;
    std::vector<Shape>* shapes_ = nullptr;
    State s_;
};

}  // namespace

// `skipped` is emptied first and may hold entries even when the result is CGM_IMPORT_MALFORMED.
// The box and points of a primitive belong to this call, so the callback must copy what it wants
// to keep.
WORD ReadCgm(std::span<const BYTE> bytes, const std::function<void(const CgmPrimitive&)>& output,
             std::vector<CgmSkipped>& skipped) {
    skipped.clear();
    std::vector<Shape> shapes;
    Reader reader(bytes, skipped);
    if (!reader.Run(shapes)) {
        return CGM_IMPORT_MALFORMED;
    }
    for (Shape& shape : shapes) {
        // By now the vector no longer grows, so these addresses stay good until the function
        // returns.
        shape.primitive.box = shape.box.data();
        shape.primitive.points = shape.points.empty() ? nullptr : shape.points.data();
        // The count is a WORD; a longer list is cut to its first 65535 points instead of wrapping
        // to a small number.
        shape.primitive.pointCount = WORD(std::min<std::size_t>(shape.points.size(), 0xFFFF));
        output(shape.primitive);
    }
    return CGM_IMPORT_OK;
}

// Three TEXT elements and one ESCAPE give "TEXT x3, ESCAPE x1"; an empty list gives an empty
// string.
std::string DescribeSkipped(const std::vector<CgmSkipped>& skipped) {
    std::string text;
    for (const CgmSkipped& s : skipped) {
        if (!text.empty()) {
            text += ", ";
        }
        text += s.element + " x" + std::to_string(s.count);
    }
    return text;
}

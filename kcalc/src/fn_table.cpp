/*
 * Holds a constant table that ties a number and a keyword to a factory for the matching node
 * class. A caller gets the table as a span from LibraryNodeKinds, picks an entry and calls its
 * factory with the child nodes to get a new node. Building a node only constructs it, except for
 * KcfRandNode, whose constructor also touches the shared random generator.
 */
#include "fn_table.h"

#include <array>
#include <ctime>

#include "fn_math.h"
#include "fn_nodes.h"

// Seeding is tied to building the node, so the generator has been offered a seed before this node
// can be evaluated. The mask keeps the low 16 bits of the clock, so a time of 65541 gives 5 and
// the values repeat every 65536 seconds.
KcfRandNode::KcfRandNode(std::vector<KcfNode*> children) : KcfFunctionNode(std::move(children)) {
    kcalc::math::TheRandomGenerator().SeedOnce(
        static_cast<std::uint16_t>(std::time(nullptr) & 0xFFFF));
}

namespace kcalc {

namespace {

// A constructor has no address to store, so each node class gets a plain function of one common
// signature that the table can point to. The vector is moved through to the node, not copied.
template <class Node>
KcfNode* Make(std::vector<KcfNode*> children) {
    return new Node(std::move(children));
}

// The array takes its length from its entries, so a new row needs no count changed. The number
// alone does not identify a row: INT and TRUNC share 273 and build the same node class. The
// comparisons have an empty keyword, so a search by keyword must not expect to tell them apart.
constexpr std::array kLibraryKinds{
    // Comparisons.
    NodeKind{334, "", Make<KcfEqNode>},
    NodeKind{335, "", Make<KcfLtNode>},
    NodeKind{336, "", Make<KcfGtNode>},
    NodeKind{337, "", Make<KcfLtEqNode>},
    NodeKind{338, "", Make<KcfGtEqNode>},
    NodeKind{339, "", Make<KcfNotEqNode>},
    // Mathematical functions.
    NodeKind{262, "SQRT", Make<KcfSqrtNode>},
    NodeKind{269, "LOG", Make<KcfLogNode>},
    NodeKind{270, "LN", Make<KcfLnNode>},
    NodeKind{271, "EXP", Make<KcfExpNode>},
    NodeKind{272, "ABS", Make<KcfAbsNode>},
    NodeKind{273, "INT", Make<KcfTruncNode>},
    NodeKind{273, "TRUNC", Make<KcfTruncNode>},
    NodeKind{285, "SQ", Make<KcfSqNode>},
    NodeKind{290, "FACT", Make<KcfFactNode>},
    NodeKind{291, "SIN", Make<KcfSinNode>},
    NodeKind{292, "COS", Make<KcfCosNode>},
    NodeKind{293, "TAN", Make<KcfTanNode>},
    NodeKind{294, "ASIN", Make<KcfAsinNode>},
    NodeKind{295, "ACOS", Make<KcfAcosNode>},
    NodeKind{296, "ATAN", Make<KcfAtanNode>},
    NodeKind{297, "SINH", Make<KcfSinhNode>},
    NodeKind{298, "COSH", Make<KcfCoshNode>},
    NodeKind{299, "TANH", Make<KcfTanhNode>},
    NodeKind{300, "ASINH", Make<KcfAsinhNode>},
    NodeKind{301, "ACOSH", Make<KcfAcoshNode>},
    NodeKind{302, "ATANH", Make<KcfAtanhNode>},
    NodeKind{315, "RAND", Make<KcfRandNode>},
    // Statistical functions.
    NodeKind{275, "SUM", Make<KcfSumNode>},
    NodeKind{277, "AVG", Make<KcfAvgNode>},
    NodeKind{278, "PRODUCT", Make<KcfProductNode>},
    NodeKind{280, "COUNT", Make<KcfCountNode>},
    NodeKind{281, "SORT", Make<KcfSortNode>},
    NodeKind{282, "MEDIAN", Make<KcfMedianNode>},
    NodeKind{283, "TMAX", Make<KcfTmaxNode>},
    NodeKind{284, "TMIN", Make<KcfTminNode>},
    NodeKind{286, "STD", Make<KcfStdNode>},
    NodeKind{287, "STDP", Make<KcfStdpNode>},
    NodeKind{288, "VAR", Make<KcfVarNode>},
    NodeKind{289, "VARP", Make<KcfVarpNode>},
    // String functions.
    NodeKind{274, "VALUE", Make<KcfValueNode>},
    NodeKind{316, "UPPER", Make<KcfUpperNode>},
    NodeKind{317, "LOWER", Make<KcfLowerNode>},
    NodeKind{318, "TRIM", Make<KcfTrimNode>},
    NodeKind{319, "LEN", Make<KcfLenNode>},
    // Dates and times.
    NodeKind{307, "DATE", Make<KcfDateNode>},
    NodeKind{308, "TIME", Make<KcfTimeNode>},
    NodeKind{309, "DATEVALUE", Make<KcfDateValueNode>},
    NodeKind{310, "TIMEVALUE", Make<KcfTimeValueNode>},
    // Financial functions.
    NodeKind{322, "NPER", Make<KcfNperNode>},
    NodeKind{323, "PMT", Make<KcfPmtNode>},
    NodeKind{324, "PPMT", Make<KcfPpmtNode>},
    NodeKind{325, "PV", Make<KcfPvNode>},
    NodeKind{326, "FV", Make<KcfFvNode>},
    NodeKind{327, "NPV", Make<KcfNpvNode>},
    NodeKind{328, "SLN", Make<KcfSlnNode>},
    NodeKind{329, "DDB", Make<KcfDdbNode>},
    NodeKind{330, "VDB", Make<KcfVdbNode>},
    NodeKind{331, "SYD", Make<KcfSydNode>},
};

}  // namespace

// The span looks into static storage, so it stays valid for the whole run and nothing is copied.
std::span<const NodeKind> LibraryNodeKinds() {
    return kLibraryKinds;
}

}  // namespace kcalc

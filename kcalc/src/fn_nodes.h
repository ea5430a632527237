// The node classes of the comparison operators and of the function library. Each node evaluates
// its children in order (with the current record, or over the whole set where the function says
// so), applies its operation, deletes every operand unit in order and returns the new result;
// an operation of the wrong kind reports this node's position.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "fn_compare.h"
#include "fn_operations.h"
#include "kcalc/unit.h"

namespace kcalc {

// Whether a function evaluated for one record passes that record to its argument, or always
// reduces the whole set (a column total stays a column total inside a per-record formula).
enum class Scope { Record, Whole };

template <Comparison C>
class KcfComparisonNode : public KcfParentNode {
  public:
    using KcfParentNode::KcfParentNode;
    KcfUnit* evaluate() override {
        KcfUnit* left = child(0)->evaluate();
        return Apply(left, child(1)->evaluate());
    }
    KcfUnit* evaluate(KceObject* record) override {
        bool holds = false;
        if (TruthFor(record, holds)) {
            return new KcfBool(holds ? 1 : 0);
        }
        KcfUnit* left = child(0)->evaluate(record);
        return Apply(left, child(1)->evaluate(record));
    }
    // Two single numbers, as a search over a column mostly compares, without a unit between.
    bool TruthFor(KceObject* record, bool& holds) override {
        double left = 0;
        double right = 0;
        if (!child(0)->NumberFor(record, left) || !child(1)->NumberFor(record, right)) {
            return false;
        }
        holds = NumbersHold(C, left, right);
        return true;
    }

  private:
    KcfUnit* Apply(KcfUnit* left, KcfUnit* right) {
        KcfUnit* result = AtThisNode([&] { return Compare(C, left, right); });
        delete left;
        delete right;
        return result;
    }
};

template <KcfUnit* (*Operation)(KcfUnit*), Scope S = Scope::Record>
class KcfFunctionNode : public KcfParentNode {
  public:
    using KcfParentNode::KcfParentNode;
    KcfUnit* evaluate() override { return Apply(child(0)->evaluate()); }
    // A whole-set reduction is the same for every record of one evaluation: a search over n
    // records computes it once, not n times.
    KcfUnit* evaluate(KceObject* record) override {
        if constexpr (S == Scope::Whole) {
            return OncePerEvaluation([this] { return Apply(child(0)->evaluate()); });
        } else {
            return Apply(child(0)->evaluate(record));
        }
    }
    bool NumberFor(KceObject*, double& value) override {
        if constexpr (S == Scope::Whole) {
            return CachedNumber(value);
        } else {
            return false;
        }
    }

  private:
    KcfUnit* Apply(KcfUnit* argument) {
        KcfUnit* result = AtThisNode([&] { return Operation(argument); });
        delete argument;
        return result;
    }
};

// A function of N arguments; N = 0 for DATE() and TIME().
template <std::size_t N, auto Operation>
class KcfArgumentsNode : public KcfParentNode {
  public:
    using KcfParentNode::KcfParentNode;
    KcfUnit* evaluate() override {
        return Apply([](KcfNode* child) { return child->evaluate(); });
    }
    KcfUnit* evaluate(KceObject* record) override {
        return Apply([record](KcfNode* child) { return child->evaluate(record); });
    }

  private:
    template <class Evaluate>
    KcfUnit* Apply(Evaluate&& evaluate_child) {
        std::array<KcfUnit*, N> arguments{};
        for (std::size_t i = 0; i < N; ++i) {
            arguments[i] = evaluate_child(child(i));
        }
        KcfUnit* result = AtThisNode([&] {
            if constexpr (N == 0) {
                return Operation();
            } else {
                return Operation(std::span<KcfUnit* const>(arguments));
            }
        });
        for (KcfUnit* argument : arguments) {
            delete argument;
        }
        return result;
    }
};

}  // namespace kcalc

#define KCF_NODE_CLASS(Name, ...)                                                           \
    class Name final : public __VA_ARGS__ {                                                 \
      public:                                                                               \
        explicit Name(std::vector<KcfNode*> children) : __VA_ARGS__(std::move(children)) {} \
    }

// The six comparisons.
KCF_NODE_CLASS(KcfEqNode, kcalc::KcfComparisonNode<kcalc::Comparison::Eq>);
KCF_NODE_CLASS(KcfNotEqNode, kcalc::KcfComparisonNode<kcalc::Comparison::NotEq>);
KCF_NODE_CLASS(KcfLtNode, kcalc::KcfComparisonNode<kcalc::Comparison::Lt>);
KCF_NODE_CLASS(KcfGtNode, kcalc::KcfComparisonNode<kcalc::Comparison::Gt>);
KCF_NODE_CLASS(KcfLtEqNode, kcalc::KcfComparisonNode<kcalc::Comparison::LtEq>);
KCF_NODE_CLASS(KcfGtEqNode, kcalc::KcfComparisonNode<kcalc::Comparison::GtEq>);

// Mathematical functions.
KCF_NODE_CLASS(KcfSqrtNode, kcalc::KcfFunctionNode<kcalc::op::Sqrt>);
KCF_NODE_CLASS(KcfSqNode, kcalc::KcfFunctionNode<kcalc::op::Sq>);
KCF_NODE_CLASS(KcfFactNode, kcalc::KcfFunctionNode<kcalc::op::Fact>);
KCF_NODE_CLASS(KcfLogNode, kcalc::KcfFunctionNode<kcalc::op::Log>);
KCF_NODE_CLASS(KcfLnNode, kcalc::KcfFunctionNode<kcalc::op::Ln>);
KCF_NODE_CLASS(KcfExpNode, kcalc::KcfFunctionNode<kcalc::op::Exp>);
KCF_NODE_CLASS(KcfAbsNode, kcalc::KcfFunctionNode<kcalc::op::Abs>);
KCF_NODE_CLASS(KcfTruncNode, kcalc::KcfFunctionNode<kcalc::op::Trunc>);
KCF_NODE_CLASS(KcfSinNode, kcalc::KcfFunctionNode<kcalc::op::Sin>);
KCF_NODE_CLASS(KcfCosNode, kcalc::KcfFunctionNode<kcalc::op::Cos>);
KCF_NODE_CLASS(KcfTanNode, kcalc::KcfFunctionNode<kcalc::op::Tan>);
KCF_NODE_CLASS(KcfAsinNode, kcalc::KcfFunctionNode<kcalc::op::Asin>);
KCF_NODE_CLASS(KcfAcosNode, kcalc::KcfFunctionNode<kcalc::op::Acos>);
KCF_NODE_CLASS(KcfAtanNode, kcalc::KcfFunctionNode<kcalc::op::Atan>);
KCF_NODE_CLASS(KcfSinhNode, kcalc::KcfFunctionNode<kcalc::op::Sinh>);
KCF_NODE_CLASS(KcfCoshNode, kcalc::KcfFunctionNode<kcalc::op::Cosh>);
KCF_NODE_CLASS(KcfTanhNode, kcalc::KcfFunctionNode<kcalc::op::Tanh>);
KCF_NODE_CLASS(KcfAsinhNode, kcalc::KcfFunctionNode<kcalc::op::Asinh>);
KCF_NODE_CLASS(KcfAcoshNode, kcalc::KcfFunctionNode<kcalc::op::Acosh>);
KCF_NODE_CLASS(KcfAtanhNode, kcalc::KcfFunctionNode<kcalc::op::Atanh>);

// RAND: the first one made in the library's lifetime seeds the generator.
class KcfRandNode final : public kcalc::KcfFunctionNode<kcalc::op::Rand> {
  public:
    explicit KcfRandNode(std::vector<KcfNode*> children);
};

// Statistical functions. SUM, AVG, TMAX and TMIN reduce the whole set.
KCF_NODE_CLASS(KcfSumNode, kcalc::KcfFunctionNode<kcalc::op::Sum, kcalc::Scope::Whole>);
KCF_NODE_CLASS(KcfAvgNode, kcalc::KcfFunctionNode<kcalc::op::Avg, kcalc::Scope::Whole>);
KCF_NODE_CLASS(KcfTmaxNode, kcalc::KcfFunctionNode<kcalc::op::Tmax, kcalc::Scope::Whole>);
KCF_NODE_CLASS(KcfTminNode, kcalc::KcfFunctionNode<kcalc::op::Tmin, kcalc::Scope::Whole>);
KCF_NODE_CLASS(KcfProductNode, kcalc::KcfFunctionNode<kcalc::op::Product>);
KCF_NODE_CLASS(KcfCountNode, kcalc::KcfFunctionNode<kcalc::op::Count>);
KCF_NODE_CLASS(KcfSortNode, kcalc::KcfFunctionNode<kcalc::op::Sort>);
KCF_NODE_CLASS(KcfMedianNode, kcalc::KcfFunctionNode<kcalc::op::Median>);
KCF_NODE_CLASS(KcfStdNode, kcalc::KcfFunctionNode<kcalc::op::Std>);
KCF_NODE_CLASS(KcfStdpNode, kcalc::KcfFunctionNode<kcalc::op::Stdp>);
KCF_NODE_CLASS(KcfVarNode, kcalc::KcfFunctionNode<kcalc::op::Var>);
KCF_NODE_CLASS(KcfVarpNode, kcalc::KcfFunctionNode<kcalc::op::Varp>);

// String functions.
KCF_NODE_CLASS(KcfValueNode, kcalc::KcfFunctionNode<kcalc::op::Value>);
KCF_NODE_CLASS(KcfLenNode, kcalc::KcfFunctionNode<kcalc::op::Len>);
KCF_NODE_CLASS(KcfTrimNode, kcalc::KcfFunctionNode<kcalc::op::Trim>);
KCF_NODE_CLASS(KcfUpperNode, kcalc::KcfFunctionNode<kcalc::op::Upper>);
KCF_NODE_CLASS(KcfLowerNode, kcalc::KcfFunctionNode<kcalc::op::Lower>);

// Dates and times; DATEVALUE and TIMEVALUE read the whole set, never a single record.
KCF_NODE_CLASS(KcfDateNode, kcalc::KcfArgumentsNode<0, kcalc::op::Date>);
KCF_NODE_CLASS(KcfTimeNode, kcalc::KcfArgumentsNode<0, kcalc::op::Time>);
KCF_NODE_CLASS(KcfDateValueNode, kcalc::KcfFunctionNode<kcalc::op::Dateval, kcalc::Scope::Whole>);
KCF_NODE_CLASS(KcfTimeValueNode, kcalc::KcfFunctionNode<kcalc::op::Timeval, kcalc::Scope::Whole>);

// Financial functions.
KCF_NODE_CLASS(KcfNperNode, kcalc::KcfArgumentsNode<5, kcalc::op::Nper>);
KCF_NODE_CLASS(KcfPmtNode, kcalc::KcfArgumentsNode<5, kcalc::op::Pmt>);
KCF_NODE_CLASS(KcfPpmtNode, kcalc::KcfArgumentsNode<6, kcalc::op::Ppmt>);
KCF_NODE_CLASS(KcfPvNode, kcalc::KcfArgumentsNode<5, kcalc::op::Pv>);
KCF_NODE_CLASS(KcfFvNode, kcalc::KcfArgumentsNode<5, kcalc::op::Fv>);
KCF_NODE_CLASS(KcfNpvNode, kcalc::KcfArgumentsNode<2, kcalc::op::Npv>);
KCF_NODE_CLASS(KcfSlnNode, kcalc::KcfArgumentsNode<3, kcalc::op::Sln>);
KCF_NODE_CLASS(KcfSydNode, kcalc::KcfArgumentsNode<4, kcalc::op::Syd>);
KCF_NODE_CLASS(KcfDdbNode, kcalc::KcfArgumentsNode<5, kcalc::op::Ddb>);
KCF_NODE_CLASS(KcfVdbNode, kcalc::KcfArgumentsNode<7, kcalc::op::Vdb>);

#undef KCF_NODE_CLASS

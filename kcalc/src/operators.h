// The operator nodes of the parse tree: arithmetic, logic and concatenation. Each evaluates its
// children left to right, applies its operation through the left value's dispatcher, deletes both
// operands and returns the new result; an operation of the wrong kind reports this node's position.
#pragma once

#include "kcalc/unit.h"

using KcfDispatcher = KcfUnit* (KcfUnit::*)(KcfUnit*);

// The operation is a template argument, so a further operator needs no more than a new derived
// class. Nodes must have two children, since child(0) and child(1) are read without a count check.
template <KcfDispatcher Operation>
class KcfBinaryNode : public KcfParentNode {
  public:
    using KcfParentNode::KcfParentNode;

    KcfUnit* evaluate() override {
        // Separate statements fix the order of evaluation; as arguments of one call, C++ would
        // leave it open. An error on the left is therefore raised before the right side runs.
        KcfUnit* left = child(0)->evaluate();
        KcfUnit* right = child(1)->evaluate();
        return Apply(left, right);
    }
    KcfUnit* evaluate(KceObject* record) override {
        KcfUnit* left = child(0)->evaluate(record);
        KcfUnit* right = child(1)->evaluate(record);
        return Apply(left, right);
    }

  private:
    KcfUnit* Apply(KcfUnit* left, KcfUnit* right) {
        // The result has to be a new unit, because both operands are deleted right after it is
        // made.
        KcfUnit* result = AtThisNode([&] { return (left->*Operation)(right); });
        delete left;
        delete right;
        return result;
    }
};

// The inherited constructor takes the vector of children, which is what the table of node kinds
// passes.
class KcfAddNode final : public KcfBinaryNode<&KcfUnit::Add> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfSubNode final : public KcfBinaryNode<&KcfUnit::Sub> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfMulNode final : public KcfBinaryNode<&KcfUnit::Mul> {
    using KcfBinaryNode::KcfBinaryNode;
};
// Child 0 is the receiver and child 1 the argument, so the order of the children matters here as
// it does for Sub and Pow.
class KcfDivNode final : public KcfBinaryNode<&KcfUnit::Div> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfPowNode final : public KcfBinaryNode<&KcfUnit::Pow> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfMinNode final : public KcfBinaryNode<&KcfUnit::Min> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfMaxNode final : public KcfBinaryNode<&KcfUnit::Max> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfRoundNode final : public KcfBinaryNode<&KcfUnit::Round> {
    using KcfBinaryNode::KcfBinaryNode;
};
// Both sides are evaluated before And is applied, so a false left side does not keep an error on
// the right from being raised. Or behaves the same way.
class KcfAndNode final : public KcfBinaryNode<&KcfUnit::And> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfOrNode final : public KcfBinaryNode<&KcfUnit::Or> {
    using KcfBinaryNode::KcfBinaryNode;
};
class KcfCatNode final : public KcfBinaryNode<&KcfUnit::Cat> {
    using KcfBinaryNode::KcfBinaryNode;
};

// Unary minus.
class KcfNegNode final : public KcfParentNode {
  public:
    using KcfParentNode::KcfParentNode;
    KcfUnit* evaluate() override { return Negate(child(0)->evaluate()); }
    KcfUnit* evaluate(KceObject* record) override { return Negate(child(0)->evaluate(record)); }

  private:
    // Takes over the operand and deletes it once the negated unit exists.
    KcfUnit* Negate(KcfUnit* operand) {
        KcfUnit* result = AtThisNode([&] { return operand->USub(); });
        delete operand;
        return result;
    }
};

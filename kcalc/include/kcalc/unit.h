// The value model of the formula engine.
//
// Every value - number, text or truth value, single or as a list, the not-a-number value, and the
// data references - is a KcfUnit, and at the same time a leaf of the parse tree: evaluating a
// constant yields a copy of itself. Operations are double-dispatched: the dispatcher of a binary
// operation (Add(KcfUnit*), ...) reads the kind of its right operand and calls the typed operation
// of the left operand for that class (Add(KcfFloat*), ...). KcfUnit gives every typed operation a
// default (a new KcfNAN for a KcfNAN operand where the operation allows it, otherwise error 509),
// and each value class overrides what it supports. Every operation returns a new unit owned by the
// caller and never changes or frees its operands. A list takes part element by element; two lists
// give a result as long as the shorter. A truth value is true only when it equals 1. Texts never
// end in blanks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <kbase/object.h>

#include "kcalc/node.h"

enum KtfUnitType : std::int16_t {
    KtfAttrRef = 0,
    KtfObjectSet = 1,
    KtfString = 2,
    KtfStringL = 3,
    KtfFloat = 4,
    KtfFloatL = 5,
    KtfBool = 6,
    KtfBoolL = 7,
    KtfFormulaRef = 8,
    KtfNAN = 11,
};

class KcfString;
class KcfStringL;
class KcfFloat;
class KcfFloatL;
class KcfBool;
class KcfBoolL;
class KcfNAN;

class KcfUnit : public KcfNode {
  public:
    KcfUnit(KtfUnitType kind, unsigned short count);
    // Count 1 for a KcfFloat, 0 for every other kind.
    explicit KcfUnit(KtfUnitType kind);

    unsigned short getSize() const { return count_; }
    KtfUnitType getType() const { return kind_; }

    // Each stores through its argument and returns 1 when the unit has the kind named; otherwise
    // it returns 0 and leaves the argument as it was. Pointers point into the unit's own storage.
    Boolean getVal(double& value) const;
    Boolean getVal(double*& values);
    Boolean getVal(char*& text);
    Boolean getVal(char**& texts);
    Boolean getVal(Boolean& value) const;
    Boolean getVal(Boolean*& values);

    // Dispatchers: the right operand's kind selects the typed operation of this unit.
    KcfUnit* Add(KcfUnit* right);
    KcfUnit* Sub(KcfUnit* right);
    KcfUnit* Mul(KcfUnit* right);
    KcfUnit* Div(KcfUnit* right);
    KcfUnit* Pow(KcfUnit* right);
    KcfUnit* Min(KcfUnit* right);
    KcfUnit* Max(KcfUnit* right);
    KcfUnit* Round(KcfUnit* right);
    KcfUnit* Cat(KcfUnit* right);
    KcfUnit* And(KcfUnit* right);
    KcfUnit* Or(KcfUnit* right);
    KcfUnit* Eq(KcfUnit* right);
    KcfUnit* NotEq(KcfUnit* right);
    KcfUnit* Lt(KcfUnit* right);
    KcfUnit* Gt(KcfUnit* right);
    KcfUnit* LtEq(KcfUnit* right);
    KcfUnit* GtEq(KcfUnit* right);

    // The functions of one argument, applied to this unit: a new unit owned by the caller; a
    // unit of a kind the function does not take raises 509.
    KcfUnit* Sqrt();
    KcfUnit* Rand();
    KcfUnit* Sq();
    KcfUnit* Fact();
    KcfUnit* Log();
    KcfUnit* Ln();
    KcfUnit* Exp();
    KcfUnit* Abs();
    KcfUnit* Trunc();
    KcfUnit* Sin();
    KcfUnit* Cos();
    KcfUnit* Tan();
    KcfUnit* Asin();
    KcfUnit* Acos();
    KcfUnit* Atan();
    KcfUnit* Sinh();
    KcfUnit* Cosh();
    KcfUnit* Tanh();
    KcfUnit* Asinh();
    KcfUnit* Acosh();
    KcfUnit* Atanh();
    KcfUnit* Std();
    KcfUnit* Stdp();
    KcfUnit* Var();
    KcfUnit* Varp();
    KcfUnit* Sum();
    KcfUnit* Avg();
    KcfUnit* Product();
    KcfUnit* Count();
    KcfUnit* Sort();
    KcfUnit* Median();
    KcfUnit* Tmax();
    KcfUnit* Tmin();
    KcfUnit* Value();
    KcfUnit* Len();
    KcfUnit* Trim();
    KcfUnit* Upper();
    KcfUnit* Lower();
    KcfUnit* Dateval();
    KcfUnit* Timeval();

    // Typed operations, one per class of the right operand.
    virtual KcfUnit* Add(KcfFloat* right);
    virtual KcfUnit* Add(KcfFloatL* right);
    virtual KcfUnit* Add(KcfNAN* right);
    virtual KcfUnit* Sub(KcfFloat* right);
    virtual KcfUnit* Sub(KcfFloatL* right);
    virtual KcfUnit* Sub(KcfNAN* right);
    virtual KcfUnit* Mul(KcfFloat* right);
    virtual KcfUnit* Mul(KcfFloatL* right);
    virtual KcfUnit* Mul(KcfNAN* right);
    virtual KcfUnit* Div(KcfFloat* right);
    virtual KcfUnit* Div(KcfFloatL* right);
    virtual KcfUnit* Div(KcfNAN* right);
    virtual KcfUnit* Pow(KcfFloat* right);
    virtual KcfUnit* Pow(KcfFloatL* right);
    virtual KcfUnit* Pow(KcfNAN* right);
    virtual KcfUnit* Min(KcfFloat* right);
    virtual KcfUnit* Min(KcfFloatL* right);
    virtual KcfUnit* Min(KcfNAN* right);
    virtual KcfUnit* Max(KcfFloat* right);
    virtual KcfUnit* Max(KcfFloatL* right);
    virtual KcfUnit* Max(KcfNAN* right);
    virtual KcfUnit* Round(KcfFloat* right);
    virtual KcfUnit* Round(KcfFloatL* right);
    virtual KcfUnit* Round(KcfNAN* right);
    virtual KcfUnit* Cat(KcfFloat* right);
    virtual KcfUnit* Cat(KcfFloatL* right);
    virtual KcfUnit* Cat(KcfString* right);
    virtual KcfUnit* Cat(KcfStringL* right);
    virtual KcfUnit* Cat(KcfBool* right);
    virtual KcfUnit* Cat(KcfBoolL* right);
    virtual KcfUnit* Cat(KcfNAN* right);
    virtual KcfUnit* And(KcfBool* right);
    virtual KcfUnit* And(KcfBoolL* right);
    virtual KcfUnit* And(KcfNAN* right);
    virtual KcfUnit* Or(KcfBool* right);
    virtual KcfUnit* Or(KcfBoolL* right);
    virtual KcfUnit* Or(KcfNAN* right);

    // Operations without an operand.
    virtual KcfUnit* USub();

  protected:
    void set_count(std::size_t count);

  private:
    unsigned short count_;
    KtfUnitType kind_;
};

// A number, text or truth value, single or a list: the kinds that take part element by element.
class KcfValue : public KcfUnit {
  public:
    using KcfUnit::KcfUnit;
    bool IsList() const;
    virtual std::size_t ElementCount() const = 0;
    // The element's text as concatenation writes it: "%lf", the text, "True" or "False".
    virtual std::string ElementText(std::size_t i) const = 0;

    using KcfUnit::Cat;
    KcfUnit* Cat(KcfFloat* right) override;
    KcfUnit* Cat(KcfFloatL* right) override;
    KcfUnit* Cat(KcfString* right) override;
    KcfUnit* Cat(KcfStringL* right) override;
    KcfUnit* Cat(KcfBool* right) override;
    KcfUnit* Cat(KcfBoolL* right) override;
};

// KcfFloat and KcfFloatL.
class KcfNumbers : public KcfValue {
  public:
    using KcfValue::KcfValue;
    virtual std::span<const double> numbers() const = 0;
    std::size_t ElementCount() const override { return numbers().size(); }
    std::string ElementText(std::size_t i) const override;

    using KcfUnit::Add;
    using KcfUnit::Div;
    using KcfUnit::Max;
    using KcfUnit::Min;
    using KcfUnit::Mul;
    using KcfUnit::Pow;
    using KcfUnit::Round;
    using KcfUnit::Sub;
    KcfUnit* Add(KcfFloat* right) override;
    KcfUnit* Add(KcfFloatL* right) override;
    KcfUnit* Sub(KcfFloat* right) override;
    KcfUnit* Sub(KcfFloatL* right) override;
    KcfUnit* Mul(KcfFloat* right) override;
    KcfUnit* Mul(KcfFloatL* right) override;
    KcfUnit* Div(KcfFloat* right) override;
    KcfUnit* Div(KcfFloatL* right) override;
    KcfUnit* Pow(KcfFloat* right) override;
    KcfUnit* Pow(KcfFloatL* right) override;
    KcfUnit* Min(KcfFloat* right) override;
    KcfUnit* Min(KcfFloatL* right) override;
    KcfUnit* Max(KcfFloat* right) override;
    KcfUnit* Max(KcfFloatL* right) override;
    KcfUnit* Round(KcfFloat* right) override;
    KcfUnit* Round(KcfFloatL* right) override;
    KcfUnit* USub() override;
};

class KcfFloat final : public KcfNumbers {
  public:
    explicit KcfFloat(double value);
    // A number constant: the token text read as a double; a text that does not scan gives 0.0.
    explicit KcfFloat(const char* text);
    double value() const { return value_; }
    std::span<const double> numbers() const override { return {&value_, 1}; }
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject* record) override;
    bool NumberFor(KceObject*, double& value) override {
        value = value_;
        return true;
    }

  private:
    double value_;
};

class KcfFloatL final : public KcfNumbers {
  public:
    explicit KcfFloatL(std::vector<double> values);
    std::span<const double> numbers() const override { return values_; }
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject* record) override;

  private:
    friend class KcfUnit;
    std::vector<double> values_;
};

// KcfString and KcfStringL.
class KcfTexts : public KcfValue {
  public:
    using KcfValue::KcfValue;
};

class KcfString final : public KcfTexts {
  public:
    // Trailing blanks are removed; other white space stays.
    explicit KcfString(std::string text);
    const std::string& text() const { return text_; }
    std::size_t ElementCount() const override { return 1; }
    std::string ElementText(std::size_t) const override { return text_; }
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject* record) override;

  private:
    friend class KcfUnit;
    std::string text_;
};

class KcfStringL final : public KcfTexts {
  public:
    // Trailing blanks are removed from every text.
    explicit KcfStringL(std::vector<std::string> texts);
    const std::vector<std::string>& texts() const { return texts_; }
    std::size_t ElementCount() const override { return texts_.size(); }
    std::string ElementText(std::size_t i) const override { return texts_[i]; }
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject* record) override;

  private:
    friend class KcfUnit;
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;  // what getVal(char**&) hands out
};

// KcfBool and KcfBoolL.
class KcfTruths : public KcfValue {
  public:
    using KcfValue::KcfValue;
    virtual std::span<const Boolean> truths() const = 0;
    std::size_t ElementCount() const override { return truths().size(); }
    std::string ElementText(std::size_t i) const override;

    using KcfUnit::And;
    using KcfUnit::Or;
    KcfUnit* And(KcfBool* right) override;
    KcfUnit* And(KcfBoolL* right) override;
    KcfUnit* Or(KcfBool* right) override;
    KcfUnit* Or(KcfBoolL* right) override;
    KcfUnit* Or(KcfNAN* right) override;
};

class KcfBool final : public KcfTruths {
  public:
    explicit KcfBool(Boolean value);
    Boolean value() const { return value_; }
    std::span<const Boolean> truths() const override { return {&value_, 1}; }
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject* record) override;

  private:
    Boolean value_;
};

class KcfBoolL final : public KcfTruths {
  public:
    explicit KcfBoolL(std::vector<Boolean> values);
    std::span<const Boolean> truths() const override { return values_; }
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject* record) override;

  private:
    friend class KcfUnit;
    std::vector<Boolean> values_;
};

// Not-a-number: enters from data references and spreads through every operation.
class KcfNAN final : public KcfUnit {
  public:
    KcfNAN();
    // A not-a-number standing in the tree evaluates to false.
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject* record) override;

    using KcfUnit::Add;
    using KcfUnit::And;
    using KcfUnit::Cat;
    using KcfUnit::Div;
    using KcfUnit::Max;
    using KcfUnit::Min;
    using KcfUnit::Mul;
    using KcfUnit::Or;
    using KcfUnit::Pow;
    using KcfUnit::Round;
    using KcfUnit::Sub;
    KcfUnit* Add(KcfFloat*) override;
    KcfUnit* Add(KcfFloatL*) override;
    KcfUnit* Sub(KcfFloat*) override;
    KcfUnit* Sub(KcfFloatL*) override;
    KcfUnit* Mul(KcfFloat*) override;
    KcfUnit* Mul(KcfFloatL*) override;
    KcfUnit* Div(KcfFloat*) override;
    KcfUnit* Div(KcfFloatL*) override;
    KcfUnit* Pow(KcfFloat*) override;
    KcfUnit* Pow(KcfFloatL*) override;
    KcfUnit* Min(KcfFloat*) override;
    KcfUnit* Min(KcfFloatL*) override;
    KcfUnit* Max(KcfFloat*) override;
    KcfUnit* Max(KcfFloatL*) override;
    KcfUnit* Round(KcfFloat*) override;
    KcfUnit* Round(KcfFloatL*) override;
    KcfUnit* Cat(KcfFloat*) override;
    KcfUnit* Cat(KcfFloatL*) override;
    KcfUnit* Cat(KcfString*) override;
    KcfUnit* Cat(KcfStringL*) override;
    KcfUnit* Cat(KcfBool*) override;
    KcfUnit* Cat(KcfBoolL*) override;
    KcfUnit* And(KcfBool*) override;
    KcfUnit* And(KcfBoolL*) override;
    KcfUnit* Or(KcfBool* right) override;
    KcfUnit* Or(KcfBoolL* right) override;
    KcfUnit* USub() override;
};

// The value classes, the dispatchers and the defaults of the typed operations.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "kcalc/unit.h"

namespace {

// Gives formula values their arithmetic, text joining and logic in two steps: a KcfUnit operation
// reads the kind of its right operand and calls the overload for that class, and the left
// operand's class supplies the body. Overloads a class does not override fall back to the KcfUnit
// defaults, which give a KcfNAN or raise the wrong-kind error. The bodies for two operands get the
// length of the result from ShapeOf and then work element by element. Results are new objects; the
// operands stay as they were.
std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

// ---- KcfUnit ------------------------------------------------------------------------------------

KcfUnit::KcfUnit(KtfUnitType kind, unsigned short count) : count_(count), kind_(kind) {}

KcfUnit::KcfUnit(KtfUnitType kind) : KcfUnit(kind, kind == KtfFloat ? 1 : 0) {}

// The cap affects the reported count alone: a list of 70000 elements reports 65535 while its
// vector keeps them all, so loops should take their length from the container.
void KcfUnit::set_count(std::size_t count) {
    // The count is 16-bit as the interface has it; longer lists report the largest count.
    count_ = static_cast<unsigned short>(std::min<std::size_t>(count, 0xFFFF));
}

// The getVal overloads test the kind first because static_cast checks nothing. On a mismatch they
// return 0 and leave the caller's variable untouched.
Boolean KcfUnit::getVal(double& value) const {
    if (kind_ != KtfFloat) {
        return 0;
    }
    value = static_cast<const KcfFloat*>(this)->value();
    return 1;
}

// Hands out the list's own storage, not a copy: the pointer ends with this object, and writes
// through it change the value. An empty list still returns 1, but its pointer must not be
// dereferenced.
Boolean KcfUnit::getVal(double*& values) {
    if (kind_ != KtfFloatL) {
        return 0;
    }
    values = static_cast<KcfFloatL*>(this)->values_.data();
    return 1;
}

Boolean KcfUnit::getVal(char*& text) {
    if (kind_ != KtfString) {
        return 0;
    }
    text = static_cast<KcfString*>(this)->text_.data();
    return 1;
}

Boolean KcfUnit::getVal(char**& texts) {
    if (kind_ != KtfStringL) {
        return 0;
    }
    texts = static_cast<KcfStringL*>(this)->pointers_.data();
    return 1;
}

Boolean KcfUnit::getVal(Boolean& value) const {
    if (kind_ != KtfBool) {
        return 0;
    }
    value = static_cast<const KcfBool*>(this)->value();
    return 1;
}

Boolean KcfUnit::getVal(Boolean*& values) {
    if (kind_ != KtfBoolL) {
        return 0;
    }
    values = static_cast<KcfBoolL*>(this)->values_.data();
    return 1;
}

// Dispatchers. Numbers: kinds 4, 5, 11; truth values: 6, 7, 11; concatenation: 2 to 7, 11.
#define KCF_NUMBER_DISPATCHER(Op)                          \
    KcfUnit* KcfUnit::Op(KcfUnit* right) {                 \
        switch (right->getType()) {                        \
            case KtfFloat:                                 \
                return Op(static_cast<KcfFloat*>(right));  \
            case KtfFloatL:                                \
                return Op(static_cast<KcfFloatL*>(right)); \
            case KtfNAN:                                   \
                return Op(static_cast<KcfNAN*>(right));    \
            default:                                       \
                RaiseWrongKind();                          \
        }                                                  \
    }
// The cast picks the overload by the right kind. A number plus a list runs KcfUnit::Add(KcfUnit*),
// then KcfNumbers::Add(KcfFloatL*), then CombineNumbers. The right operand must not be null, since
// its kind is read first.
KCF_NUMBER_DISPATCHER(Add)
KCF_NUMBER_DISPATCHER(Sub)
KCF_NUMBER_DISPATCHER(Mul)
KCF_NUMBER_DISPATCHER(Div)
KCF_NUMBER_DISPATCHER(Pow)
KCF_NUMBER_DISPATCHER(Min)
KCF_NUMBER_DISPATCHER(Max)
KCF_NUMBER_DISPATCHER(Round)
#undef KCF_NUMBER_DISPATCHER

#define KCF_TRUTH_DISPATCHER(Op)                          \
    KcfUnit* KcfUnit::Op(KcfUnit* right) {                \
        switch (right->getType()) {                       \
            case KtfBool:                                 \
                return Op(static_cast<KcfBool*>(right));  \
            case KtfBoolL:                                \
                return Op(static_cast<KcfBoolL*>(right)); \
            case KtfNAN:                                  \
                return Op(static_cast<KcfNAN*>(right));   \
            default:                                      \
                RaiseWrongKind();                         \
        }                                                 \
    }
KCF_TRUTH_DISPATCHER(And)
KCF_TRUTH_DISPATCHER(Or)
#undef KCF_TRUTH_DISPATCHER

KcfUnit* KcfUnit::Cat(KcfUnit* right) {
    switch (right->getType()) {
        case KtfString:
            return Cat(static_cast<KcfString*>(right));
        case KtfStringL:
            return Cat(static_cast<KcfStringL*>(right));
        case KtfFloat:
            return Cat(static_cast<KcfFloat*>(right));
        case KtfFloatL:
            return Cat(static_cast<KcfFloatL*>(right));
        case KtfBool:
            return Cat(static_cast<KcfBool*>(right));
        case KtfBoolL:
            return Cat(static_cast<KcfBoolL*>(right));
        case KtfNAN:
            return Cat(static_cast<KcfNAN*>(right));
        default:
            RaiseWrongKind();
    }
}

// Defaults: a KcfNAN operand gives a KcfNAN where the operation allows it; all else is 509.
#define KCF_DEFAULT_WRONG(Op, Class) \
    KcfUnit* KcfUnit::Op(Class*) {   \
        RaiseWrongKind();            \
    }
#define KCF_DEFAULT_NAN(Op)         \
    KcfUnit* KcfUnit::Op(KcfNAN*) { \
        return new KcfNAN;          \
    }
#define KCF_DEFAULT_NUMBER_OPERATION(Op) \
    KCF_DEFAULT_WRONG(Op, KcfFloat)      \
    KCF_DEFAULT_WRONG(Op, KcfFloatL)     \
    KCF_DEFAULT_NAN(Op)
// These defaults ignore the left operand: a text minus a number is refused, but a text minus a
// KcfNAN gives a KcfNAN. Or is the exception further down, as its KcfNAN default raises the error;
// KcfTruths overrides it.
KCF_DEFAULT_NUMBER_OPERATION(Add)
KCF_DEFAULT_NUMBER_OPERATION(Sub)
KCF_DEFAULT_NUMBER_OPERATION(Mul)
KCF_DEFAULT_NUMBER_OPERATION(Div)
KCF_DEFAULT_NUMBER_OPERATION(Pow)
KCF_DEFAULT_NUMBER_OPERATION(Min)
KCF_DEFAULT_NUMBER_OPERATION(Max)
KCF_DEFAULT_NUMBER_OPERATION(Round)
KCF_DEFAULT_WRONG(Cat, KcfFloat)
KCF_DEFAULT_WRONG(Cat, KcfFloatL)
KCF_DEFAULT_WRONG(Cat, KcfString)
KCF_DEFAULT_WRONG(Cat, KcfStringL)
KCF_DEFAULT_WRONG(Cat, KcfBool)
KCF_DEFAULT_WRONG(Cat, KcfBoolL)
KCF_DEFAULT_NAN(Cat)
KCF_DEFAULT_WRONG(And, KcfBool)
KCF_DEFAULT_WRONG(And, KcfBoolL)
KCF_DEFAULT_NAN(And)
KCF_DEFAULT_WRONG(Or, KcfBool)
KCF_DEFAULT_WRONG(Or, KcfBoolL)
KCF_DEFAULT_WRONG(Or, KcfNAN)
#undef KCF_DEFAULT_NUMBER_OPERATION
#undef KCF_DEFAULT_NAN
#undef KCF_DEFAULT_WRONG

KcfUnit* KcfUnit::USub() {
    RaiseWrongKind();
}

// ---- element-by-element shapes
// --------------------------------------------------------------------

namespace {

// The length of a result from two operands, and whether it is a list: single with single gives a
// single value, a list with a single value a list as long, two lists a list as long as the shorter.
struct Shape {
    // ShapeOf fills this struct by position, so the order of the four data members must match its
    // return statement.
    std::size_t count;
    bool list;
    // A list moves along with i, while a single value stays at its element 0 and is so repeated
    // over the whole result.
    std::size_t Left(std::size_t i) const { return left_list ? i : 0; }
    std::size_t Right(std::size_t i) const { return right_list ? i : 0; }
    bool left_list;
    bool right_list;
};

// Goes by kind and not by count, so a list of one element still gives a list. Lists of 3 and 2
// elements give 2; an empty list gives 0 and hence an empty list.
Shape ShapeOf(const KcfValue& left, const KcfValue& right) {
    const bool l = left.IsList();
    const bool r = right.IsList();
    std::size_t count = 1;
    if (l && r) {
        count = std::min(left.ElementCount(), right.ElementCount());
    } else if (l) {
        count = left.ElementCount();
    } else if (r) {
        count = right.ElementCount();
    }
    return Shape{count, l || r, l, r};
}

using NumberOperation = double (*)(double, double);

// A non-list operand must have an element, as index 0 is read without a test. {1, 2, 3} plus 10
// reads y[0] three times and gives {11, 12, 13}; {1, 2, 3} plus {10, 20} stops after two and gives
// {11, 22}.
KcfUnit* CombineNumbers(const KcfNumbers& left, const KcfNumbers& right, NumberOperation op) {
    const Shape shape = ShapeOf(left, right);
    const auto x = left.numbers();
    const auto y = right.numbers();
    if (!shape.list) {
        return new KcfFloat(op(x[0], y[0]));
    }
    std::vector<double> result(shape.count);
    for (std::size_t i = 0; i < shape.count; ++i) {
        result[i] = op(x[shape.Left(i)], y[shape.Right(i)]);
    }
    return new KcfFloatL(std::move(result));
}

using TruthOperation = bool (*)(Boolean, Boolean);

KcfUnit* CombineTruths(const KcfTruths& left, const KcfTruths& right, TruthOperation op) {
    const Shape shape = ShapeOf(left, right);
    const auto x = left.truths();
    const auto y = right.truths();
    if (!shape.list) {
        return new KcfBool(op(x[0], y[0]) ? 1 : 0);
    }
    std::vector<Boolean> result(shape.count);
    for (std::size_t i = 0; i < shape.count; ++i) {
        result[i] = op(x[shape.Left(i)], y[shape.Right(i)]) ? 1 : 0;
    }
    return new KcfBoolL(std::move(result));
}

// Joins the text forms, so 2 with "a" gives "2.000000a". Trailing blanks were stripped when the
// text operands were built, so "a " with "b" gives "ab", and the result's constructor strips
// again.
KcfUnit* Concatenate(const KcfValue& left, const KcfValue& right) {
    const Shape shape = ShapeOf(left, right);
    if (!shape.list) {
        return new KcfString(left.ElementText(0) + right.ElementText(0));
    }
    std::vector<std::string> result(shape.count);
    for (std::size_t i = 0; i < shape.count; ++i) {
        result[i] = left.ElementText(shape.Left(i)) + right.ElementText(shape.Right(i));
    }
    return new KcfStringL(std::move(result));
}

double Plus(double x, double y) {
    return x + y;
}
double Minus(double x, double y) {
    return x - y;
}
double Times(double x, double y) {
    return x * y;
}
// Division by zero is no error: the element is 0.
double Divided(double x, double y) {
    // The test also catches 0/0 and a negative zero, which would otherwise give NaN or infinity.
    return y == 0 ? 0.0 : x / y;
}
// A negative base with a fractional exponent gives a NaN inside a KcfFloat, which the dispatchers
// still treat as a number, not as a KcfNAN.
double Power(double x, double y) {
    return std::pow(x, y);
}
// Comparisons with NaN are false, so a NaN on either side returns x here but y in Larger. Turning
// a comparison round would change that.
double Smaller(double x, double y) {
    return x >= y ? y : x;
}
double Larger(double x, double y) {
    return x > y ? x : y;
}

// Rounds x to y decimals (a negative y rounds to tens, hundreds...), halves upwards. Computed in
// doubles throughout, so that values beyond 32 bits keep their size and negative values round to
// the nearest whole step (-2.2 gives -2; -2.5 gives -2 as before).
double Rounded(double x, double y) {
    // The fraction of y is dropped towards zero, so 1.9 counts as 1. The bounds lie outside a
    // double's range: an extreme y gives a scale of infinity or 0, and both are handled below.
    const double decimals = std::clamp(std::trunc(y), -400.0, 400.0);
    const double scale = std::pow(10.0, decimals);
    // At a y of -400 the rounding step exceeds the largest double, so the nearest multiple is 0.
    // Going on would divide 0 by 0.
    if (scale == 0) {
        return 0.0;
    }
    const double scaled = x * scale;
    // A y of 400 makes the scale infinite, and 1e300 with 20 decimals overflows in the product. x
    // is returned unrounded, where the division below would give infinity or NaN.
    if (!std::isfinite(scaled) || !std::isfinite(scale)) {
        return x;
    }
    // 1234 with -2 decimals: the scale is 0.01, scaled is 12.34, the floor of 12.84 is 12, and 12
    // / 0.01 gives 1200.
    return std::floor(scaled + 0.5) / scale;
}

// Truth means exactly 1: a stored 2 counts as false here and in Either.
bool Both(Boolean x, Boolean y) {
    return x == 1 && y == 1;
}
bool Either(Boolean x, Boolean y) {
    return x == 1 || y == 1;
}

}  // namespace

// ---- KcfValue -----------------------------------------------------------------------------------

bool KcfValue::IsList() const {
    const KtfUnitType kind = getType();
    return kind == KtfFloatL || kind == KtfStringL || kind == KtfBoolL;
}

KcfUnit* KcfValue::Cat(KcfFloat* right) {
    return Concatenate(*this, *right);
}
KcfUnit* KcfValue::Cat(KcfFloatL* right) {
    return Concatenate(*this, *right);
}
KcfUnit* KcfValue::Cat(KcfString* right) {
    return Concatenate(*this, *right);
}
KcfUnit* KcfValue::Cat(KcfStringL* right) {
    return Concatenate(*this, *right);
}
KcfUnit* KcfValue::Cat(KcfBool* right) {
    return Concatenate(*this, *right);
}
KcfUnit* KcfValue::Cat(KcfBoolL* right) {
    return Concatenate(*this, *right);
}

// ---- numbers ------------------------------------------------------------------------------------

std::string KcfNumbers::ElementText(std::size_t i) const {
    // The "%lf" form: fixed point with six decimals, independent of the locale.
    char buffer[400];
    // The buffer fits the widest finite number: a sign, 309 digits, the point and six decimals
    // make 317 characters. to_chars writes no terminator, so the string is built from two
    // pointers.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, numbers()[i], std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

KcfUnit* KcfNumbers::Add(KcfFloat* right) {
    return CombineNumbers(*this, *right, Plus);
}
KcfUnit* KcfNumbers::Add(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Plus);
}
KcfUnit* KcfNumbers::Sub(KcfFloat* right) {
    return CombineNumbers(*this, *right, Minus);
}
KcfUnit* KcfNumbers::Sub(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Minus);
}
KcfUnit* KcfNumbers::Mul(KcfFloat* right) {
    return CombineNumbers(*this, *right, Times);
}
KcfUnit* KcfNumbers::Mul(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Times);
}
KcfUnit* KcfNumbers::Div(KcfFloat* right) {
    return CombineNumbers(*this, *right, Divided);
}
KcfUnit* KcfNumbers::Div(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Divided);
}
KcfUnit* KcfNumbers::Pow(KcfFloat* right) {
    return CombineNumbers(*this, *right, Power);
}
KcfUnit* KcfNumbers::Pow(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Power);
}
KcfUnit* KcfNumbers::Min(KcfFloat* right) {
    return CombineNumbers(*this, *right, Smaller);
}
KcfUnit* KcfNumbers::Min(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Smaller);
}
KcfUnit* KcfNumbers::Max(KcfFloat* right) {
    return CombineNumbers(*this, *right, Larger);
}
KcfUnit* KcfNumbers::Max(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Larger);
}
KcfUnit* KcfNumbers::Round(KcfFloat* right) {
    return CombineNumbers(*this, *right, Rounded);
}
KcfUnit* KcfNumbers::Round(KcfFloatL* right) {
    return CombineNumbers(*this, *right, Rounded);
}

// Keeps the shape, so an empty list stays empty. The result is sized beforehand because transform
// writes through its iterator and does not grow the vector.
KcfUnit* KcfNumbers::USub() {
    const auto x = numbers();
    if (!IsList()) {
        return new KcfFloat(-x[0]);
    }
    std::vector<double> result(x.size());
    std::transform(x.begin(), x.end(), result.begin(), [](double v) { return -v; });
    return new KcfFloatL(std::move(result));
}

KcfFloat::KcfFloat(double value) : KcfNumbers(KtfFloat, 1), value_(value) {}

// The value starts at 0 because from_chars leaves it alone when the text does not begin with a
// number: "abc" gives 0, "12abc" gives 12. A leading blank or plus sign also gives 0.
KcfFloat::KcfFloat(const char* text) : KcfFloat(0.0) {
    const char* end = text + std::strlen(text);
    std::from_chars(text, end, value_);  // "5." and ".5" read as 5.0 and 0.5
}

// Returns a new object, so the result can be freed or changed without touching this one.
KcfUnit* KcfFloat::evaluate() {
    return new KcfFloat(value_);
}
KcfUnit* KcfFloat::evaluate(KceObject*) {
    return evaluate();
}

KcfFloatL::KcfFloatL(std::vector<double> values)
    : KcfNumbers(KtfFloatL, 0), values_(std::move(values)) {
    // Counted from values_, as the parameter has been moved from. The base is constructed before
    // values_ and therefore starts at 0.
    set_count(values_.size());
}

KcfUnit* KcfFloatL::evaluate() {
    return new KcfFloatL(values_);
}
KcfUnit* KcfFloatL::evaluate(KceObject*) {
    return evaluate();
}

// ---- texts --------------------------------------------------------------------------------------

KcfString::KcfString(std::string text)
    : KcfTexts(KtfString, 1), text_(WithoutTrailingBlanks(std::move(text))) {}

KcfUnit* KcfString::evaluate() {
    return new KcfString(text_);
}
KcfUnit* KcfString::evaluate(KceObject*) {
    return evaluate();
}

// Trimming comes before data() is taken, since it may change a text's storage. Afterwards texts_
// must not be resized or edited, or the entries of pointers_ would dangle.
KcfStringL::KcfStringL(std::vector<std::string> texts)
    : KcfTexts(KtfStringL, 0), texts_(std::move(texts)) {
    set_count(texts_.size());
    pointers_.reserve(texts_.size());
    for (std::string& text : texts_) {
        text = WithoutTrailingBlanks(std::move(text));
        pointers_.push_back(text.data());
    }
}

KcfUnit* KcfStringL::evaluate() {
    // Going through the constructor gives the new list pointers into its own texts; a memberwise
    // copy would point into this object's.
    return new KcfStringL(texts_);
}
KcfUnit* KcfStringL::evaluate(KceObject*) {
    return evaluate();
}

// ---- truth values -------------------------------------------------------------------------------

std::string KcfTruths::ElementText(std::size_t i) const {
    // Writes the full word, so "x" joined with a true value gives "xTrue".
    return truths()[i] == 1 ? "True" : "False";
}

KcfUnit* KcfTruths::And(KcfBool* right) {
    return CombineTruths(*this, *right, Both);
}
KcfUnit* KcfTruths::And(KcfBoolL* right) {
    return CombineTruths(*this, *right, Both);
}
KcfUnit* KcfTruths::Or(KcfBool* right) {
    return CombineTruths(*this, *right, Either);
}
KcfUnit* KcfTruths::Or(KcfBoolL* right) {
    return CombineTruths(*this, *right, Either);
}

// OR takes a not-a-number for false.
KcfUnit* KcfTruths::Or(KcfNAN*) {
    // x OR false is x, so this returns a copy in the same shape, with stored values other than 1
    // turned into 0.
    const auto x = truths();
    if (!IsList()) {
        return new KcfBool(x[0] == 1 ? 1 : 0);
    }
    std::vector<Boolean> result(x.size());
    std::transform(x.begin(), x.end(), result.begin(), [](Boolean v) { return Boolean(v == 1); });
    return new KcfBoolL(std::move(result));
}

KcfBool::KcfBool(Boolean value) : KcfTruths(KtfBool, 1), value_(value) {}

KcfUnit* KcfBool::evaluate() {
    return new KcfBool(value_);
}
KcfUnit* KcfBool::evaluate(KceObject*) {
    return evaluate();
}

KcfBoolL::KcfBoolL(std::vector<Boolean> values)
    : KcfTruths(KtfBoolL, 0), values_(std::move(values)) {
    set_count(values_.size());
}

KcfUnit* KcfBoolL::evaluate() {
    return new KcfBoolL(values_);
}
KcfUnit* KcfBoolL::evaluate(KceObject*) {
    return evaluate();
}

// ---- not-a-number -------------------------------------------------------------------------------

KcfNAN::KcfNAN() : KcfUnit(KtfNAN, 0) {}

KcfUnit* KcfNAN::evaluate() {
    // Evaluating gives a single false value, not a copy as in the other classes. To take part in
    // an operation as a KcfNAN, the object itself must be the operand.
    return new KcfBool(0);
}
KcfUnit* KcfNAN::evaluate(KceObject*) {
    return evaluate();
}

// The right operand is not read, so a list there gives one KcfNAN and not a list of them.
#define KCF_NAN_GIVES_NAN(Op, Class) \
    KcfUnit* KcfNAN::Op(Class*) {    \
        return new KcfNAN;           \
    }
#define KCF_NAN_NUMBER_OPERATION(Op) \
    KCF_NAN_GIVES_NAN(Op, KcfFloat)  \
    KCF_NAN_GIVES_NAN(Op, KcfFloatL)
KCF_NAN_NUMBER_OPERATION(Add)
KCF_NAN_NUMBER_OPERATION(Sub)
KCF_NAN_NUMBER_OPERATION(Mul)
KCF_NAN_NUMBER_OPERATION(Div)
KCF_NAN_NUMBER_OPERATION(Pow)
KCF_NAN_NUMBER_OPERATION(Min)
KCF_NAN_NUMBER_OPERATION(Max)
KCF_NAN_NUMBER_OPERATION(Round)
KCF_NAN_GIVES_NAN(Cat, KcfFloat)
KCF_NAN_GIVES_NAN(Cat, KcfFloatL)
KCF_NAN_GIVES_NAN(Cat, KcfString)
KCF_NAN_GIVES_NAN(Cat, KcfStringL)
KCF_NAN_GIVES_NAN(Cat, KcfBool)
KCF_NAN_GIVES_NAN(Cat, KcfBoolL)
KCF_NAN_GIVES_NAN(And, KcfBool)
KCF_NAN_GIVES_NAN(And, KcfBoolL)
#undef KCF_NAN_NUMBER_OPERATION
#undef KCF_NAN_GIVES_NAN

// OR takes the not-a-number for false: the result is the other side's truth.
KcfUnit* KcfNAN::Or(KcfBool* right) {
    // As this is a KcfNAN*, the call lands in KcfTruths::Or(KcfNAN*) and does not come back here.
    return right->Or(this);
}
KcfUnit* KcfNAN::Or(KcfBoolL* right) {
    return right->Or(this);
}

KcfUnit* KcfNAN::USub() {
    return new KcfNAN;
}

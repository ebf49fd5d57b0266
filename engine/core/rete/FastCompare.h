// A join's call test of the common form (op A B), op one of > >= < <= =
// <>, A and B pattern variables or numeric constants: read straight from
// the facts and compared, without the general call path (contexts, value
// objects, argument checks). It answers only when both values are plain
// numbers and the call is still bound to the built-in comparison; else the
// caller evaluates the test as usual, which also raises any error.
#pragma once

#include <memory>

#include "core/Fact.h"

namespace ie {

class TFunctionCall;
class TIESlotTest;
class TIEToken;
class TIEUserFunction;

class TFastCompare {
public:
    enum class TAnswer : int8_t { Fail, Pass, Unknown };

    // nullptr when the test has another form.
    static std::unique_ptr<TFastCompare> From(const TIESlotTest& test);

    // `left` is the token, `right` the fact right after it (nullptr: none).
    TAnswer Test(const TIEToken& left, const TFact* right);

private:
    enum class TOp : uint8_t { Gt, GtOrEq, Lt, LtOrEq, Eq, NotEq };
    struct TOperand {
        bool IsConstant = true;
        double Constant = 0;
        // A variable: the position of its fact among the token's and the
        // right fact's, and the slot (and multifield element) it reads.
        int32_t FactIndex = 0;
        int32_t Sub = -1;
        TSlotRef Slot;
    };
    TFastCompare() = default;
    static bool ReadOperand(const TIEValue* arg, TOperand& out);
    // The operand's value as a number; false when it is not a plain one.
    static bool Number(const TOperand& op, const TIEToken& left, const TFact* right, double& out);
    // The op of a built-in comparison; false for any other function.
    static bool OpOf(const TIEUserFunction* fn, TOp& op);

    TFunctionCall* fCall = nullptr;  // owned by the test's value
    bool fPassOnTrue = true;         // sttEquals: passes when the call answers TRUE
    // The function the call was last seen bound to, and whether it is a
    // built-in comparison (then fOp is its op).
    const TIEUserFunction* fSeen = nullptr;
    bool fBuiltIn = false;
    TOp fOp = TOp::Gt;
    TOperand fA, fB;
};

}  // namespace ie

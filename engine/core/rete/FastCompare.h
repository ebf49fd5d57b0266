// A join's call test made of the common predicates, compiled when the rule
// is added: comparisons (> >= < <= = <> on two operands), eq and neq (two
// or more operands), the type predicates (numberp, integerp, ... and evenp,
// oddp on one operand), and and, or and not over such calls, where every
// operand is a pattern variable or a constant (a type predicate also takes
// a fact address). Each variable is resolved to
// its place (the fact's position in the token, the slot, the multifield
// element), and the test runs on the values stored in the facts, without
// contexts or new values. It answers only when every call it reaches is
// still bound to its built-in function and every value it reads is
// present (and numeric for a comparison); else the caller evaluates the
// test as usual, which gives the same answer or raises the error.
#pragma once

#include <memory>
#include <vector>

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
    enum class TKind : uint8_t { Gt, GtOrEq, Lt, LtOrEq, NumEq, NumNotEq, Eq, Neq, Type, Even, Odd, And, Or, Not };
    struct TOperand {
        // A constant: the call's own argument value.
        const TIEValue* Constant = nullptr;
        // A variable: the position of its fact among the token's and the
        // right fact's, and the slot (and multifield element) it reads.
        int32_t FactIndex = 0;
        int32_t Sub = -1;
        TSlotRef Slot;
    };
    struct TNode {
        TKind Kind = TKind::Gt;
        TFunctionCall* Call = nullptr;  // owned by the test's value
        // The function the call was last seen bound to, and whether it is
        // the built-in of Kind (a call binds its function when first run).
        const TIEUserFunction* Seen = nullptr;
        bool BuiltIn = false;
        // A type predicate's operand is the fact address (`?f <- `) of the
        // fact at its FactIndex: the general evaluation makes a fact id.
        bool Address = false;
        std::vector<TOperand> Operands;  // comparisons, eq, neq
        std::vector<TNode> Children;     // and, or, not
    };
    TFastCompare() = default;
    static bool Compile(TFunctionCall* call, TNode& out);
    static bool ReadOperand(const TIEValue* arg, TOperand& out, bool* address);
    static bool KindOf(const TIEUserFunction* fn, TKind& kind);
    // The operand's value; nullptr when its fact or slot is missing.
    static const TIEValue* Read(const TOperand& op, const TIEToken& left, const TFact* right);
    static TAnswer Eval(TNode& node, const TIEToken& left, const TFact* right);
    static TAnswer Compare(const TNode& node, const TIEToken& left, const TFact* right);
    static TAnswer TestType(const TNode& node, const TIEToken& left, const TFact* right);

    TNode fRoot;
    bool fPassOnTrue = true;  // sttEquals: passes when the call answers TRUE
};

}  // namespace ie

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
    // A join test: the value of the right fact's slot (and element) equal,
    // or not, to that of the fact at `LeftPosition`. A missing left fact
    // passes; a missing right fact or slot reads as no value.
    struct TJoinPart {
        const TSlotRef* Left = nullptr;
        int32_t LeftSub = -1;
        int32_t LeftPosition = 0;
        const TSlotRef* Right = nullptr;
        int32_t RightSub = -1;
        bool Equal = true;
    };
    // One compiled form for a join's tests, run in order: the join tests,
    // then the longest leading run of the call tests that compiles (`count`
    // says how many; nullptr when none does). Unknown from it says nothing
    // about the join tests: the caller runs them again the usual way.
    static std::unique_ptr<TFastCompare> FromAll(const std::vector<TJoinPart>& joins,
                                                 const std::vector<const TIESlotTest*>& tests, size_t& count);

    // `left` is the token, `right` the fact right after it (nullptr: none).
    TAnswer Test(const TIEToken& left, const TFact* right);
    // The facts a test reads from one left token, found once for a loop
    // over many right facts (a token's links never change while it is
    // held; the values are read from the facts at every test).
    struct TLeftFacts {
        static constexpr size_t kPlaces = 8;
        const TIEToken* Token = nullptr;
        int32_t Count = -1;
        const TFact* Facts[kPlaces];
    };
    // Test, with the left token's facts kept in `kept` from one call to
    // the next.
    TAnswer TestKept(TLeftFacts& kept, const TIEToken& left, const TFact* right);

private:
    enum class TKind : uint8_t { Gt, GtOrEq, Lt, LtOrEq, NumEq, NumNotEq, Eq, Neq, Type, Even, Odd, And, Or, Not, Join };
    struct TOperand {
        // A constant: the call's own argument value.
        const TIEValue* Constant = nullptr;
        // A variable: its fact (an index into fPositions) and the slot (and
        // multifield element) it reads.
        int32_t Place = 0;
        int32_t Sub = -1;
        TSlotRef Slot;
    };
    // The test as written, while it is compiled.
    struct TNode {
        TKind Kind = TKind::Gt;
        TFunctionCall* Call = nullptr;
        bool Address = false;
        bool Equal = true;               // a join test
        std::vector<TOperand> Operands;  // Place holds the fact's position here
        std::vector<TNode> Children;
    };
    // The compiled test is a flat list of steps run from the first, one per
    // predicate, each naming the step that follows on a pass and on a fail
    // (kPass, kFail: the test's answer). and, or and not become jumps: a
    // child of and fails to the and's own fail target and passes to its next
    // sibling; a not swaps its child's targets. The first step of an and,
    // or or not (where every walk into it starts) also checks that call's
    // binding, as the tree's evaluation would on reaching it.
    static constexpr int32_t kPass = -1;
    static constexpr int32_t kFail = -2;
    static inline const TIEUserFunction* const kNotBuiltIn = reinterpret_cast<const TIEUserFunction*>(alignof(void*));
    // A call's binding: the function the call was last seen bound to, and
    // the same when it is the built-in of Kind (a call binds its function
    // when first run); kNotBuiltIn when it is not.
    struct TBinding {
        TFunctionCall* Call = nullptr;  // owned by the test's value
        const TIEUserFunction* Seen = nullptr;
        const TIEUserFunction* BuiltIn = kNotBuiltIn;
        TKind Kind = TKind::Gt;
    };
    struct TStep {
        TKind Kind = TKind::Gt;
        // A join test: passes on equal values (else on different ones).
        bool Equal = true;
        // A type predicate's operand is the fact address (`?f <- `) of the
        // fact at its place: the general evaluation makes a fact id.
        bool Address = false;
        uint16_t OperandCount = 0;
        // The and, or and not calls entered here (in fChecks).
        uint16_t CheckCount = 0;
        int32_t FirstCheck = 0;
        int32_t FirstOperand = 0;
        int32_t OnPass = kPass;
        int32_t OnFail = kFail;
        TBinding Own;  // a join test: no call
    };

    TFastCompare() = default;
    static bool Compile(TFunctionCall* call, TNode& out);
    static bool ReadOperand(const TIEValue* arg, TOperand& out, bool* address);
    static bool KindOf(const TIEUserFunction* fn, TKind& kind);
    static int32_t Size(const TNode& node);
    void Layout(TNode& node, int32_t onPass, int32_t onFail, std::vector<TBinding>& checks);
    static void Collect(const TNode& node, std::vector<int32_t>& positions);
    // Whether the call is (still) bound to its built-in.
    static bool Bound(TBinding& b);
    static bool Rebind(TBinding& b);
    // The operand's value; nullptr when its fact or slot is missing.
    static const TIEValue* Read(const TOperand& op, const TFact* const* facts);
    TAnswer Compare(const TStep& step, const TFact* const* facts) const;
    template <class T>
    static TAnswer Ordered(TKind kind, T a, T b);
    TAnswer TestType(const TStep& step, const TFact* const* facts) const;
    void Plan(int32_t count);
    void Find(const TIEToken& left, const TFact* right, const TFact** found);
    // The steps, on the facts found.
    TAnswer Run(const TFact* const* facts);

    std::vector<TStep> fSteps;
    std::vector<TBinding> fChecks;
    std::vector<TOperand> fOperands;
    // The fact positions the operands read (the places), newest first, and
    // room for the facts found there during one test when they are many.
    std::vector<int32_t> fPositions;
    std::vector<const TFact*> fFound;
    // How each place is reached from the one before in a token of fCount
    // facts: that many links down, or kRight (the right fact) or kNone.
    static constexpr int32_t kRight = -1;
    static constexpr int32_t kNone = -2;
    std::vector<int32_t> fHops;
    int32_t fCount = -1;
    // The right fact's own place (a join test reads it whatever the count),
    // and the oldest fact a join test reads: a token must hold it.
    static constexpr int32_t kRightPosition = INT32_MAX;
    int32_t fJoinDeepest = -1;
    bool fPlanned = false;
};

}  // namespace ie

// The nodes of the Rete network: pattern-match (alpha) nodes that test one
// fact, test nodes, join nodes with their two memories, and one terminal
// node per rule that turns complete matches into activations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Pattern.h"
#include "core/rete/AlphaChildren.h"
#include "core/rete/FastCompare.h"
#include "core/rete/Token.h"
#include "core/rete/TokenMemory.h"

namespace ie {

class TActivation;
class TReteNetwork;
class TRule;
class TReteNode;

enum class TCallType : uint8_t { ctLeft, ctRight, ctSingle, ctActivate };
const char* CallTypeName(TCallType t);

enum class TPatternMatchTest : uint8_t {
    pmtUnknown,
    pmtTestClassType,
    pmtTestEqual,
    pmtTestNotEqual,
    pmtTestSlotValueEqual,
    pmtTestSlotValueNotEqual,
    pmtTestMultiSlotEqual,
    pmtTestMultiSlotNotEqual,
    pmtTestMultiSlotLength,
    pmtTestMultiSlotMultiField,
    pmtFailTest,
};
const char* PatternMatchTestName(TPatternMatchTest t);

struct TReteEdge {
    TReteNode* To;
    TCallType CallType;
};

class TReteNode {
public:
    explicit TReteNode(TReteNetwork& rete);
    TReteNode(const TReteNode&) = delete;
    TReteNode& operator=(const TReteNode&) = delete;
    virtual ~TReteNode() = default;

    // A token arrives through an edge of the given call type (token is
    // nullptr for taClear).
    virtual void Receive(TIEToken* token, TTokenAction action, TCallType type) = 0;
    virtual const char* ClassName() const = 0;
    // Caption, " In/Out#: ", in/out edge counts, " RuleUse: ", RuleUseCount.
    virtual std::string Description() const;

    TReteNetwork& Rete() const noexcept { return fRete; }
    // The class name and the node's number in its network ("TJoinNode7"),
    // made when asked for: a network of many rules keeps no text per node.
    std::string Caption() const { return ClassName() + std::to_string(fNumber); }
    int32_t RuleUseCount = 1;
    const std::vector<TReteEdge>& Edges() const noexcept { return fEdges; }
    const std::vector<TReteNode*>& Inputs() const noexcept { return fInputs; }
    int InCount() const noexcept { return int(fInputs.size()); }

    void ConnectTo(TReteNode* to, TCallType type);
    // Removes every edge from this node to `to`.
    void Disconnect(TReteNode* to);

    // Clearing visits a node once per clearing, though it may be reached twice.
    uint32_t ClearEpoch = 0;

protected:
    friend class TReteNetwork;
    // Told of every edge made or dropped (alpha nodes file their children).
    virtual void EdgeAdded(TReteNode*, TCallType) {}
    virtual void EdgesRemoved(TReteNode*) {}
    // Calls every outgoing edge's target in edge order.
    void PassOn(TIEToken* token, TTokenAction action) {
        for (const TReteEdge& e : fEdges) e.To->Receive(token, action, e.CallType);
    }

    TReteNetwork& fRete;
    uint32_t fNumber = 0;
    std::vector<TReteEdge> fEdges;
    std::vector<TReteNode*> fInputs;
};

// Tests one fact (alpha part).
class TPatternMatchNode : public TReteNode {
public:
    TPatternMatchNode(TReteNetwork& rete, TPatternMatchTest test, IIEValue value);

    void Receive(TIEToken* token, TTokenAction action, TCallType type) override;
    const char* ClassName() const override { return "TPatternMatchNode"; }
    std::string Description() const override;

    TPatternMatchTest Test() const noexcept { return fTest; }
    const IIEValue& Value() const noexcept { return fValue; }
    // The printed arguments (slot names, indices), made when asked for.
    std::vector<std::string> Args() const;
    // How many arguments Args() answers.
    size_t ArgCount() const noexcept;
    // The slot read and its multifield element (-1: the whole slot).
    const std::string& SlotName() const noexcept { return fSlot1.Name(); }
    int32_t SubIndex() const noexcept { return fSub1; }
    // Same test, value (fuzzy values: equal sets) and arguments.
    bool SameTest(TPatternMatchTest test, const TIEValue* value, const std::vector<std::string>& args) const;
    // AlphaTestHash of the node's test (kept once computed).
    uint64_t TestHash() const;

    // ---- set up by the compiler
    void SetSlot(const std::string& slot, int32_t subIndex);
    void SetSlots(const std::string& slot1, const std::string& slot2, int32_t sub1, int32_t sub2);
    void SetLength(const std::string& slot, int32_t length);
    void SetMultiField(const std::string& slot, int32_t position);
    void SetClassArgs();
    // The alpha node feeding this one (nullptr for a root).
    TPatternMatchNode* AlphaParent = nullptr;

    // Runs the node's test on a one-fact token and collects every token
    // that passes (the token itself, a weaker copy, or split copies).
    void Filter(TIEToken* token, std::vector<TTokenRef>& out);
    // The child alpha node with an equal test; nullptr when none.
    TPatternMatchNode* FindChild(TPatternMatchTest test, const TIEValue* value,
                                 const std::vector<std::string>& args) const {
        return fChildren.FindShared(test, value, args);
    }

protected:
    void EdgeAdded(TReteNode* to, TCallType type) override { fChildren.Added(fEdges, to, type); }
    void EdgesRemoved(TReteNode* to) override { fChildren.Removed(to); }

private:
    // Passes a token on to the children, through their index when they have one.
    [[gnu::always_inline]] void Forward(TIEToken* token, TTokenAction action) {
        if (!fChildren.Indexed() || !fChildren.Forward(token, action)) PassOn(token, action);
    }
    template <class F>
    void Match(TIEToken* token, F&& pass);
    bool ClassMatches(const TFact& fact) const;
    bool Compare(const TIEValue* slotValue, TIEToken* token, TTokenRef& out);
    bool FuzzyCompare(const TIEValue* slotValue, bool wantEqual, TIEToken* token, TTokenRef& out);
    bool EvaluateCall(TIEToken* token);
    TTokenRef TestOne(TIEToken* token);
    template <class F>
    void Dispatch(TIEToken* token, F&& pass);

    // Which setter gave the arguments (their printed form is made from the
    // fields below: a rule base has thousands of alpha nodes).
    enum class TArgForm : uint8_t { afNone, afClass, afSub, afCount, afSlots };
    bool SameArgs(const std::vector<std::string>& args) const;

    TPatternMatchTest fTest;
    TArgForm fArgForm = TArgForm::afNone;
    mutable bool fHashKnown = false;
    int32_t fSub1 = -1;
    IIEValue fValue;
    TSlotRef fSlot1, fSlot2;
    int32_t fSub2 = -1;
    int32_t fCount = 0;  // length or position
    mutable uint64_t fTestHash = 0;
    TAlphaChildren fChildren;
};

// Evaluates calls over a whole token (the `test` pattern); also the base
// of the join node, whose tests include calls over its two inputs.
class TTestNode : public TReteNode {
public:
    explicit TTestNode(TReteNetwork& rete);

    void Receive(TIEToken* token, TTokenAction action, TCallType type) override;
    const char* ClassName() const override { return "TTestNode"; }
    std::string Description() const override;

    // Owned tests: TIEPatternMatchTest (calls) and TIEJoinTest.
    const std::vector<std::unique_ptr<TIESlotTest>>& Tests() const noexcept { return fTests; }
    void AddTest(std::unique_ptr<TIESlotTest> test);
    // Same class and every test has an equal partner; a node holding a
    // call never equals another.
    bool SameTests(const TTestNode& other) const;
    bool HasCalls() const noexcept { return fHasCalls; }
    // The node's tests pass for a left token alone (a `test` pattern).
    bool Passes(const TIEToken* left) { return fCheckedUpstream || CallsPass(left, nullptr); }
    // The join right before evaluates this node's tests (TJoinNode::AdoptTests):
    // every token arriving here has passed them.
    bool CheckedUpstream() const noexcept { return fCheckedUpstream; }

protected:
    // Every call test passes for the token (and, in a join, the right fact).
    bool CallsPass(const TIEToken* left, TFact* right);

    std::vector<std::unique_ptr<TIESlotTest>> fTests;
    // For CallsPass: the compiled form of each test (nullptr: none).
    std::vector<std::unique_ptr<TFastCompare>> fFast;
    bool fHasCalls = false;
    bool fCheckedUpstream = false;
    friend class TJoinNode;
};

class TJoinNode : public TTestNode {
public:
    TJoinNode(TReteNetwork& rete, bool negated, TRule* rule, bool unique);

    void Receive(TIEToken* token, TTokenAction action, TCallType type) override;
    const char* ClassName() const override { return "TJoinNode"; }
    std::string Description() const override;

    bool NegatedPattern() const noexcept { return fNegated; }
    bool Unique() const noexcept { return fUnique; }
    TRule* Rule() const noexcept { return fRule; }
    // Nested negation: a right token matches only the left token it extends.
    bool Nested = false;
    // Backward chaining: the pattern whose missing facts are requested.
    const TIEPattern* BackwardPattern = nullptr;
    int32_t Produced() const noexcept { return fProduced; }
    const TTokenMemory& LeftMemory() const noexcept { return fLeft; }
    const TTokenMemory& RightMemory() const noexcept { return *fRight; }
    // The tokens the node passes on now (priming a new successor).
    void Outputs(std::vector<TTokenRef>& out);

    void ClearMemories() {
        fLeft.Clear();
        fRight->Clear();
    }
    // Chooses the hashing and creates the memories (after the tests are in).
    void Setup(int hashKey);
    // Takes over the tests of the `test` pattern right after this join (its
    // only successor): a pair that fails them then makes no output at all,
    // instead of an output kept only to be rejected below. The test node
    // keeps its tests and only extends the tokens that reach it. Only a
    // plain positive join may: under a negation the tests would become part
    // of what blocks, and a unique or backward-chaining join counts its
    // outputs.
    bool CanAdoptTests() const noexcept {
        return !fNegated && !Nested && !fUnique && !BackwardPattern && fEdges.empty();
    }
    void AdoptTests(TTestNode& test);
    // The left input is a join and this join its first successor: every
    // token the input passes on is stored here itself (later successors
    // store copies), and its removal brings that very token, so the left
    // memory needs no identity filing.
    void LeftHoldsOriginals() noexcept { fLeft.DropIdentityFiling(); }
    // The left input is the join `input`, and this join's key reads only
    // facts its left tokens share with their parent (a token `input`
    // stores, or stored): the key is then the parent's. When `input` files
    // its left tokens unkeyed, the key is kept in the parent itself the
    // first time it is worked out (the parent is rejoined with every new
    // fact from the right, the key is not); one successor per input may
    // keep keys there. When `input` files them under a key whose parts are
    // all among this join's, those parts are hashed first, so the parent's
    // key is where this one's hashing goes on from. `count`: the facts in
    // a left token here.
    void KeyFromParent(TJoinNode& input, int count);
    // Uses the right memory of `other` from now on: both joins are fed by
    // the same alpha node and file right tokens under the same key. The
    // caller makes sure neither join can be reached from the other (each
    // then sees the shared memory exactly as it would see its own) and
    // that the memory is empty. False when the keys differ.
    bool ShareRightMemory(const TJoinNode& other);
    int32_t RightSharers() const noexcept { return fRightMemory->Sharers; }
    ~TJoinNode() override;

private:
    struct TSide {
        TSlotRef Slot;
        int32_t Sub = -1;
        int32_t TokenIndex = -1;  // left side: position of the fact
    };
    // One equality join test as a key part: the slot read on each side.
    struct TKeyPart {
        TSide Left, Right;
    };
    // One join test, compiled: the values on the two sides equal (or not).
    struct TTestPart {
        TSide Left, Right;
        bool Equal = true;
    };
    uint32_t LeftKey(const TIEToken& t) const;
    uint32_t KeyOfFacts(const TIEToken& t) const;
    uint32_t MixParts(const TIEToken& t, uint32_t h, size_t from) const;
    uint32_t RightKey(const TIEToken& t) const;
    bool Matches(const TIEToken& left, const TIEToken& right);
    bool JoinTestsPass(const TIEToken& left, const TFact* right) const;
    bool CallsPassFrom(const TIEToken& left, TFact* right);
    bool CallsPassKept(TFastCompare::TLeftFacts& kept, const TIEToken& left, TFact* right);
    bool CallsPassAfter(TFastCompare::TAnswer r, const TIEToken& left, TFact* right);
    // The call tests from `first` on, each by its fast form or the general way.
    [[gnu::noinline]] bool CallsPassSlow(const TIEToken& left, TFact* right, size_t first);
    // Compiles the leading run of call tests into one fast form.
    void CompileCalls();
    // `key`: the join key of the token (ignored by an unkeyed join).
    template <class F>
    void ForRight(const TIEToken& left, uint32_t key, F&& visit);
    template <class F>
    void ForLeft(const TIEToken& right, uint32_t key, F&& visit);
    // The left tokens filed where `right` may match, without testing them.
    template <class F>
    void ForLeftCandidates(const TIEToken& right, uint32_t key, F&& visit);
    // A negated join: the first stored right token that matches `left`.
    // `ignore`: a right token on its way out (still filed while other
    // joins sharing the memory see its removal).
    TIEToken* FindBlocker(const TIEToken& left, uint32_t key, const TIEToken* ignore = nullptr);
    [[gnu::noinline]] TIEToken* FindBlockerKept(const TIEToken& left, uint32_t key, const TIEToken* ignore);
    uint32_t StoredKey(const TIEToken& t) const noexcept { return fHashed ? TTokenMemory::KeyOf(t) : 0u; }
    // The right memory's token with the same facts (nullptr: none).
    [[gnu::always_inline]] TIEToken* FindRight(TIEToken& token) { return fRight->FindStored(token); }
    TIEToken* Store(TTokenMemory& memory, TIEToken* token, bool left);
    // Stores a copy of a token another memory holds already.
    [[gnu::noinline]] TIEToken* StoreCopy(TTokenMemory& memory, TIEToken* token, bool left, uint32_t key);
    // Pass on a new output (made from the stored `left`, and `right`).
    void PassCombined(TIEToken* left, TIEToken* right);
    void PassExtended(TIEToken* left);
    // Passes on the removal of every output made from a stored token.
    void RemoveOutputs(TIEToken* from, bool left);
    [[gnu::noinline]] void RemoveRightOutputs(TIEToken* from);
    void RemoveOutput(TIEToken* output);
    void RequestMissing(const TIEToken& left);
    // Receive, by the kind of arrival.
    [[gnu::noinline]] void Cleared();
    void LeftAdded(TIEToken* token);
    void NegatedLeftAdded(TIEToken* token);
    // The stored token with the same facts as one the memory does not hold.
    [[gnu::noinline]] TIEToken* FindLeft(const TIEToken& token);
    void LeftRemoved(TIEToken* token);
    void RightAdded(TIEToken* token);
    void RightRemoved(TIEToken* token);

    bool fNegated;
    TRule* fRule;
    bool fUnique;
    int32_t fProduced = 0;
    bool fHashed = false;
    // Every equality join test, hashed together: the memories file tokens
    // under the combined hash, so a lookup meets (nearly) only real partners.
    std::vector<TKeyPart> fKey;
    // The join tests, compiled once (the pair loop makes no call per test),
    // newest fact first.
    std::vector<TTestPart> fTestParts;
    // The other tests (calls), evaluated in the network's context; a
    // comparison of numbers may be answered by its fast form first.
    struct TCallTest {
        TIESlotTest* Test;
        std::unique_ptr<TFastCompare> Fast;
    };
    std::vector<TCallTest> fCallTests;
    // The longest leading run of call tests with a fast form, as one: it
    // reads each fact the tests need once per pair. It answers for the
    // first fLeadingCalls tests; when it cannot, each test is tried alone.
    std::unique_ptr<TFastCompare> fLeading;
    size_t fLeadingCalls = 0;
    // Tests of the `test` node after this join (owned there), run after the join's own.
    std::vector<TIESlotTest*> fAdopted;
    // A right memory with the joins that use it: the one-fact tokens of an
    // alpha node are stored once for all of them, not once per join.
    struct TRightMemory {
        TTokenMemory Memory;
        int32_t Sharers = 1;
        // The sharers whose left memory holds tokens: only they have outputs
        // listed under the memory's tokens (a left token's outputs leave
        // with it), so with one such sharer every output listed is its own.
        int32_t Busy = 0;
    };

    TTokenMemory fLeft;
    // KeyFromParent: the input's left memory (nullptr: keys are worked out
    // per token); how many key parts are the input's own key (0: the key is
    // kept in the parent's spare field); the highest position a key part
    // reads; and whether this join lends its left tokens' spare key field
    // to a successor (once: a later one may not find them clear).
    const TTokenMemory* fParentKeys = nullptr;
    size_t fPrefixParts = 0;
    int32_t fKeyTop = -1;
    bool fKeysLent = false;
    std::shared_ptr<TRightMemory> fRightMemory = std::make_shared<TRightMemory>();
    TTokenMemory* fRight = &fRightMemory->Memory;
};

class TPatternMatchTerminalNode : public TReteNode {
public:
    TPatternMatchTerminalNode(TReteNetwork& rete, TRule* rule);
    // Removes its activations (reported) first.
    ~TPatternMatchTerminalNode() override;

    void Receive(TIEToken* token, TTokenAction action, TCallType type) override;
    const char* ClassName() const override { return "TPatternMatchTerminalNode"; }
    std::string Description() const override;

    TRule* Rule() const noexcept { return fRule; }
    bool Initialized = false;
    int ActivationCount() const noexcept { return fActivationCount; }
    // Activations in creation order.
    std::vector<TActivation*> Activations() const;

    // The engine fired the activation: forget it without reporting.
    void Fired(TActivation& a);
    // Removes every activation, last first, reporting each.
    void RemoveAll();
    // An activation that is being freed elsewhere.
    void Forget(TActivation& a);

private:
    void Link(TActivation* a);
    void Unlink(TActivation* a);
    // `idLink` is the link in the identity chains that points at `a`.
    void Unlink(TActivation* a, TActivation** idLink);
    // The identity-chain link pointing at the activation of the token's
    // match; nullptr when there is none.
    TActivation** Find(const TIEToken& token);

    TRule* fRule;
    TActivation* fHead = nullptr;
    TActivation* fTail = nullptr;
    int fActivationCount = 0;
    std::vector<TActivation*> fIds;
};

}  // namespace ie

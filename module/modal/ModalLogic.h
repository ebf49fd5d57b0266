// The modal-logic object: the evaluator of modal-logic descriptions written
// in XML (a "ModalLogic" element holding "Space" elements). It keeps a rule
// list and a space list; evaluation is not designed yet, so `Run` accepts
// any text and answers false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ie {

// Rule kinds are counted from 1; the name of kind k is RuleKindName(k).
enum class TModalLogicRuleKind : uint8_t { mrkAxiom = 1 };

// The display name of a rule kind ("Аксиома"); empty for an unknown kind.
std::string RuleKindName(uint8_t kind);

struct TModalLogicRule {
    uint8_t Kind = uint8_t(TModalLogicRuleKind::mrkAxiom);
};

// Ordered rules; `At` answers none outside 0 .. Count() - 1.
class TModalLogicRuleList {
public:
    int Count() const { return int(fItems.size()); }
    const TModalLogicRule* At(int index) const;
    void Add(const TModalLogicRule& rule) { fItems.push_back(rule); }

private:
    std::vector<TModalLogicRule> fItems;
};

struct TModalLogicSpace {
    std::string Id;
};

class TModalLogicSpaceList {
public:
    int Count() const { return int(fItems.size()); }
    const TModalLogicSpace* At(int index) const;

private:
    std::vector<TModalLogicSpace> fItems;
};

class TModalLogic {
public:
    TModalLogic();
    virtual ~TModalLogic();

    // Parses a non-empty description and evaluates it; answers false.
    bool Run(const std::string& text);

    int RuleCount() const { return fRules->Count(); }
    const TModalLogicRule* Rule(int index) const { return fRules->At(index); }
    const TModalLogicRuleList& Rules() const { return *fRules; }
    const TModalLogicSpaceList& Spaces() const { return *fSpaces; }

    // The number of times `Run` handed a text to the parse hook.
    int ParseCount() const { return fParseCount; }

protected:
    // Reads the description into the lists; nothing is read yet.
    virtual void Parse(const std::string& text);

private:
    std::unique_ptr<TModalLogicRuleList> fRules;
    std::unique_ptr<TModalLogicSpaceList> fSpaces;
    int fParseCount = 0;
};

// The lines the Info item appends, for the given object.
std::vector<std::string> ModalLogicInfoLines(const TModalLogic& logic);

}  // namespace ie

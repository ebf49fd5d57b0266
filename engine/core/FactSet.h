// Fact sets (`deffacts`): a named list of facts kept as text, asserted on
// every reset.
#pragma once

#include <string>
#include <vector>

#include "core/Fact.h"

namespace ie {

class IFactOwner;

class TFactSet : public TCounted {
public:
    TFactSet() = default;
    // The engine must have told the set it is going (EngineFreed) or removed it first.
    ~TFactSet() override;
    TFactSet(const TFactSet&) = delete;
    TFactSet& operator=(const TFactSet&) = delete;

    const std::string& Comment() const noexcept { return fComment; }
    void SetComment(const std::string& c) { fComment = c; }
    const TIEName& FactSetName() const noexcept { return fName; }
    void SetFactSetName(const TIEName& name) { fName = name; }

    IFactOwner* Engine() const noexcept { return fEngine; }
    // Leaves the old engine's fact-set list and joins the new one's.
    void SetEngine(IFactOwner* engine);
    // The engine is going: forget it without telling it.
    void EngineFreed() noexcept { fEngine = nullptr; }

    // ---- the facts: one line of text per fact, its parsed fact beside it
    int Count() const noexcept { return int(fLines.size()); }
    const std::string& Line(int index) const { return fLines.at(size_t(index)).LineText(); }
    // The parsed fact of a line; parsed now when missing (needs an engine).
    IFactRef FactAt(int index);
    std::vector<std::string> Facts() const;
    // Stores the lines (blank ones are skipped) and, with an engine, parses
    // each; a parse error propagates.
    void SetFacts(const std::vector<std::string>& lines);
    // The same from text, one fact per line.
    void SetFactsText(const std::string& text);
    // Appends the fact's printed text with the fact itself.
    void AddFact(const IFactRef& fact);
    void Clear() { fLines.clear(); }
    // Frees the room kept for more facts (the parser calls it at the end of
    // a deffacts: a large fact base comes as many of them).
    void Compact() { fLines.shrink_to_fit(); }

    // Asserts a resolved copy of every fact; a line that fails to parse or
    // resolve is skipped.
    void AssertAll();

    void Assign(const TFactSet& source);
    // The deffacts form.
    std::string PrintForm() const;

private:
    struct TLine {
        // A line added as a fact keeps no text until asked for (a large
        // deffacts would hold every fact twice, as a fact and as text).
        mutable std::string Text;
        IFactRef Fact;
        const std::string& LineText() const {
            if (Text.empty() && Fact) Text = Fact->PrintForm();
            return Text;
        }
    };

    std::string fComment;
    IFactOwner* fEngine = nullptr;
    TIEName fName = "FactSet";
    std::vector<TLine> fLines;
};

}  // namespace ie

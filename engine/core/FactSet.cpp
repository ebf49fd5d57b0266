/*
 * Holds a deffacts as lines of text, each paired with its parsed fact, and reaches the engine only
 * through IFactOwner. SetEngine and the destructor keep the engine's fact-set list in step. Lines
 * are parsed lazily in FactAt, or all at once in SetFacts when there is an engine. AssertAll
 * asserts resolved clones, and PrintForm rebuilds the deffacts text, taking each fact's printed
 * form where a parsed fact exists.
 */
#include "core/FactSet.h"

#include "core/FactOwner.h"
#include "values/Exceptions.h"

namespace ie {

namespace {
// Each line gets this terminator before it is parsed, and the printed form uses it between lines.
const char* const kCRLF = "\r\n";

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

TFactSet::~TFactSet() {
    if (fEngine) fEngine->FactSetRemoved(*this);
}

void TFactSet::SetEngine(IFactOwner* engine) {
    // Setting the same engine again sends no notifications, so the set is never listed twice.
    if (engine == fEngine) return;
    if (fEngine) fEngine->FactSetRemoved(*this);
    fEngine = engine;
    if (fEngine) fEngine->FactSetAdded(*this);
}

IFactRef TFactSet::FactAt(int index) {
    TLine& line = fLines.at(size_t(index));
    // The parse result is kept in the line; without an engine, a text-only line yields null.
    if (!line.Fact && fEngine) line.Fact = fEngine->ParseFact(line.Text + kCRLF);
    return line.Fact;
}

std::vector<std::string> TFactSet::Facts() const {
    std::vector<std::string> out;
    out.reserve(fLines.size());
    for (const TLine& l : fLines) out.push_back(l.LineText());
    return out;
}

void TFactSet::SetFacts(const std::vector<std::string>& lines) {
    // The old lines are dropped before parsing, so a parse error leaves the new lines partly
    // parsed.
    fLines.clear();
    for (const std::string& l : lines)
        if (!IsBlank(l)) fLines.push_back({l, nullptr});
    if (fEngine)
        for (TLine& l : fLines) l.Fact = fEngine->ParseFact(l.Text + kCRLF);
}

void TFactSet::SetFactsText(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= emits the final segment even when empty: "a\nb\n" gives "a", "b" and "", and SetFacts
    // drops the empty one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    SetFacts(lines);
}

void TFactSet::AddFact(const IFactRef& fact) {
    if (!fact) return;
    fLines.push_back({std::string(), fact});
}

void TFactSet::AssertAll() {
    if (!fEngine) return;
    for (size_t i = 0; i < fLines.size(); ++i) {
        IFactRef copy;
        try {
            IFactRef fact = FactAt(int(i));
            if (!fact) continue;
            // The clone is resolved and asserted, so the stored fact stays unresolved for the next
            // reset.
            copy = fact->Clone();
            copy->ResolveValues(fEngine->OwnerContext());
        } catch (const EIEException&) {
            continue;  // a line that cannot be read or resolved is left out
        }
        // A refusal as a duplicate is ignored, while an exception from AssertFact itself is not
        // caught.
        fEngine->AssertFact(copy);
    }
}

void TFactSet::Assign(const TFactSet& source) {
    if (&source == this) return;
    fComment = source.fComment;
    fName = source.fName;
    if (fEngine) {
        // With an engine, the facts travel as text and are parsed by this set's engine.
        SetFacts(source.Facts());
        return;
    }
    fLines.clear();
    for (const TLine& l : source.fLines) fLines.push_back({l.LineText(), l.Fact ? l.Fact->Clone() : nullptr});
}

std::string TFactSet::PrintForm() const {
    std::string s = "(deffacts " + fName;
    if (!fComment.empty()) s += " \"" + fComment + "\"";
    s += kCRLF;
    for (const TLine& l : fLines) {
        std::string text = l.Fact ? l.Fact->PrintForm() : l.Text;
        std::string indented;
        for (size_t i = 0; i < text.size(); ++i) {
            indented += text[i];
            // Continuation lines of a multi-line printed fact get four more spaces, but only after
            // a CRLF pair.
            if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') indented += "    ";
        }
        s += "    " + indented + kCRLF;
    }
    return s + ")";
}

}  // namespace ie

/*
 * Handles the fuzzy-logic component's bookkeeping: the two-way link with its parser, lookup of
 * name=value variables, and the cached text of variable definitions. Each change notification
 * fires its event and then marks the cached text stale.
 */
#include "fuzzy/FuzzyLogic.h"

#include <algorithm>
#include <cctype>

#include "fuzzy/FuzzyParser.h"
#include "values/Exceptions.h"

namespace ie {

TCustomFuzzyLogic::TCustomFuzzyLogic() : fItems(this) {}

TCustomFuzzyLogic::~TCustomFuzzyLogic() {
    // With this set, every notification returns early, so tearing down the items fires no events.
    fDestroying = true;
    SetParser(nullptr);
    // Parsers still pointing at this component get a null fFuzzyLogic.
    for (TCustomFuzzyLogicParser* p : fParserWatchers) p->fFuzzyLogic = nullptr;
    fParserWatchers.clear();
}

void TCustomFuzzyLogic::SetThreshold(TFzyFloat v) { fThreshold = std::clamp(v, 0.0, 1.0); }

// Keeps each parser's fUsedBy list in step: this component is removed from the old parser's list
// and appended to the new one's. The text is marked stale because it is produced through the
// parser.
void TCustomFuzzyLogic::SetParser(TCustomFuzzyLogicParser* p) {
    if (p == fParser) return;
    if (fParser) {
        auto& u = fParser->fUsedBy;
        u.erase(std::remove(u.begin(), u.end(), this), u.end());
    }
    fParser = p;
    if (p) p->fUsedBy.push_back(this);
    fTextCurrent = false;
}

std::string TCustomFuzzyLogic::VariableValue(std::string_view name) const {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& line : fVariables) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Names compare case-insensitively and must have equal length; "A=1" matches "a" and
        // returns "1". Lines without '=' are skipped, and the value is everything after the first
        // '='.
        if (same(std::string_view(line).substr(0, eq), name)) return line.substr(eq + 1);
    }
    return std::string();
}

const std::vector<std::string>& TCustomFuzzyLogic::Strings() {
    if (!fTextCurrent) {
        std::vector<std::string> lines;
        for (const auto& v : fItems)
            lines.push_back(fParser ? fParser->FuzzyVariableText(*v) : WriteFuzzyVariableText(*v));
        fStrings = std::move(lines);
        fTextCurrent = true;
    }
    return fStrings;
}

void TCustomFuzzyLogic::SetStrings(const std::vector<std::string>& lines) {
    if (!fParser) throw EFzyException("Parser not assigned.  Cannot parse");
    fItems.Clear();
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    fStrings = lines;
    fTextCurrent = false;
    fParser->ParseFuzzyLogic(text);
    // Set again after parsing, so the given lines, not a regenerated text, are current even if
    // parsing raised change notifications.
    fStrings = lines;
    fTextCurrent = true;
}

void TCustomFuzzyLogic::Changed() {
    if (fDestroying) return;
    fTextCurrent = false;
    if (OnChange) OnChange(this);
}

void TCustomFuzzyLogic::VariableChanged(TFuzzyVariable* v) {
    if (fDestroying) return;
    if (OnVariableChange) OnVariableChange(this, v);
    Changed();
}

void TCustomFuzzyLogic::VariableAdded(TFuzzyVariable* v) {
    if (fDestroying) return;
    if (OnVariableAdded) OnVariableAdded(this, v);
    Changed();
}

void TCustomFuzzyLogic::VariableDeleted(TFuzzyVariable* v) {
    if (fDestroying) return;
    if (OnVariableDeleted) OnVariableDeleted(this, v);
    Changed();
}

void TCustomFuzzyLogic::FuzzySetChanged(TFuzzySet* s) {
    if (fDestroying) return;
    if (OnFuzzySetChange) OnFuzzySetChange(this, s);
    Changed();
}

void TCustomFuzzyLogic::FuzzySetAdded(TFuzzySet* s) {
    if (fDestroying) return;
    if (OnFuzzySetAdded) OnFuzzySetAdded(this, s);
    Changed();
}

void TCustomFuzzyLogic::FuzzySetDeleted(TFuzzySet* s) {
    if (fDestroying) return;
    if (OnFuzzySetDeleted) OnFuzzySetDeleted(this, s);
    Changed();
}

}  // namespace ie

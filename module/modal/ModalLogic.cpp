/*
 * Implements the modal-logic model: rule-kind names, range-checked access to the rule and space
 * lists, and Run, which counts each non-empty text handed to the Parse hook. It also builds the
 * Info report from the rule and space counts of a given object.
 */
#include "ModalLogic.h"

namespace ie {

std::string RuleKindName(uint8_t kind) {
    static const char* const kNames[] = {"Аксиома"};
    // Kinds count from 1: kind 1 maps to index 0 and gets its name, while 0 or 2 give an empty
    // string.
    if (kind < 1 || kind > std::size(kNames)) return {};
    return kNames[kind - 1];
}

// The pointer points into the vector, so adding a rule may leave it dangling.
const TModalLogicRule* TModalLogicRuleList::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &fItems[size_t(index)];
}

const TModalLogicSpace* TModalLogicSpaceList::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &fItems[size_t(index)];
}

TModalLogic::TModalLogic()
    : fRules(std::make_unique<TModalLogicRuleList>()),
      fSpaces(std::make_unique<TModalLogicSpaceList>()) {}

TModalLogic::~TModalLogic() = default;

// An empty text neither counts nor reaches Parse.
bool TModalLogic::Run(const std::string& text) {
    if (!text.empty()) {
        ++fParseCount;
        Parse(text);
    }
    return false;
}

void TModalLogic::Parse(const std::string&) {}

std::vector<std::string> ModalLogicInfoLines(const TModalLogic& logic) {
    const std::string equals(55, '=');
    std::string title = "  Информация о модуле";
    // Padded to 55 characters (not bytes: the title is Cyrillic).
    int chars = 0;
    // Only UTF-8 lead bytes are counted; continuation bytes have the form 10xxxxxx. The title has
    // 21 characters (two leading spaces, 10, space, 1, space, 6), so 34 spaces are appended.
    for (unsigned char c : title) chars += (c & 0xC0) != 0x80;
    title.append(size_t(55 - chars), ' ');

    std::vector<std::string> lines = {
        equals, title, std::string(55, '-'),
        "--- Правила -------------------------------------------",
        "Колличество: " + std::to_string(logic.RuleCount())};
    // Each rule adds a header line numbered from 0 and a line with its kind name. Rule(n) is never
    // null for n below RuleCount().
    for (int n = 0; n < logic.RuleCount(); ++n) {
        lines.push_back("  --- Правило " + std::to_string(n) + "---");
        lines.push_back("Тип правила: " + RuleKindName(logic.Rule(n)->Kind));
    }
    lines.push_back("--- Множества -----------------------------------------");
    lines.push_back("Колличество: " + std::to_string(logic.Spaces().Count()));
    lines.push_back(equals);
    return lines;
}

}  // namespace ie

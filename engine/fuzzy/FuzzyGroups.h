// The items of a linguistic text and how several expressions follow one
// another in it (a fuzzy multifield written as "hot very cold").
#pragma once

#include <cstddef>
#include <vector>

#include "values/Value.h"

namespace ie {

enum class TItemKind { Operand, Open, Close, Hedge, Binary };

// What an item is in an expression: a bracket, a hedge, an operator (or an
// intersection or union name), or an operand (term name, number, anything else).
TItemKind KindOf(const IIEValue& item);

// Where each expression starts: an operand, a hedge or "[" right after an
// operand or a "]" outside brackets starts the next one. The first is 0.
std::vector<size_t> FuzzyGroupStarts(const std::vector<IIEValue>& items);

}  // namespace ie

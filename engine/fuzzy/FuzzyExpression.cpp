// Linguistic expressions: items to postfix order, and their evaluation to a
// fuzzy set of a variable.
#include <stdexcept>

#include "fuzzy/FuzzyParser.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

const char* const kEvalCtx = "EvalFuzzyExpression";

enum class TItemKind { Operand, Open, Close, Hedge, Binary };

// Brackets are the characters '[' and ']'. A word is a hedge if FuzzyHedgeIndex knows it, and
// binary if the operator, X-operator, intersection or union tables know it. Every other token is
// an operand, including '(' groups, numbers and strings.
TItemKind KindOf(const TFuzzyStreamToken& t) {
    if (t.IsChar('[')) return TItemKind::Open;
    if (t.IsChar(']')) return TItemKind::Close;
    if (t.IsWord()) {
        const std::string& w = t.Text();
        if (FuzzyHedgeIndex(w) >= 0) return TItemKind::Hedge;
        if (FuzzyOperatorIndex(w) >= 0 || FuzzyOperatorXIndex(w) >= 0 || FuzzyIntersectionIndex(w) >= 0 ||
            FuzzyUnionIndex(w) >= 0)
            return TItemKind::Binary;
    }
    return TItemKind::Operand;
}

// Input and stack ranks drive the ordering in EvalItems: an incoming item pops stacked items whose
// stack rank is at most its input rank. So '[' (0) and hedges (1) pop nothing, while a binary (3)
// pops hedges (2) and binaries (3) but never a '[' (4). Hedges therefore bind tighter than
// binaries, and binaries group from the left.
int InputRank(TItemKind k) {
    switch (k) {
        case TItemKind::Open: return 0;
        case TItemKind::Hedge: return 1;
        default: return 3;
    }
}

int StackRank(TItemKind k) {
    switch (k) {
        case TItemKind::Open: return 4;
        case TItemKind::Hedge: return 2;
        default: return 3;
    }
}

// Hedges and operators change a set in place, so EvalItems first replaces any set this accepts
// with variable.CopySet.
bool MustCopy(const TFuzzySet& s) { return s.Defined() || (s.IsTerm() && s.Name() == FuzzyEmptySetName); }

}  // namespace

// Collects tokens up to a ')' or the end of input and leaves that token unread for the caller. A
// '(' reads its inner items recursively, requires the closing ')', and stays in the list carrying
// the inner list.
TRef<TFuzzyStreamTokenList> TOXFuzzyLogicParser::ReadItems() {
    auto list = MakeRef<TFuzzyStreamTokenList>();
    for (;;) {
        TFuzzyTokenRef t = Next();
        if (t->IsChar(')') || t->IsEOF()) {
            fLexer->PushBack(t);
            break;
        }
        if (t->IsChar('(')) {
            TRef<TFuzzyStreamTokenList> group = ReadItems();
            if (!Next()->IsChar(')')) RaiseParseError(kEvalCtx, "Expected \")\"");
            t->AttachInterface(TRef<TCounted>(group.Get()));
        }
        list->Add(TRef<TBaseStreamToken>(t.Get()));
    }
    return list;
}

TRef<TFuzzySet> TOXFuzzyLogicParser::EvalItems(TCustomFuzzyVariable& variable, TFuzzyStreamTokenList& items) {
    // Postfix order: groups of operands and operators; an operand after an
    // operand or a close bracket starts a new group.
    std::vector<TFuzzyStreamToken*> postfix;
    // Holds pending hedges, binaries and '[' items with their kinds; depth counts the '[' items
    // not yet closed.
    std::vector<std::pair<TFuzzyStreamToken*, TItemKind>> stack;
    int depth = 0;
    auto closeGroup = [&] {
        // Runs at a group boundary or at the end: an unclosed '[' there throws, otherwise the
        // stacked operators flush to postfix.
        if (depth > 0) throw std::runtime_error("Missing close parenthesis");
        while (!stack.empty()) {
            postfix.push_back(stack.back().first);
            stack.pop_back();
        }
    };
    TItemKind prev = TItemKind::Open;
    bool havePrev = false;
    for (int i = 0; i < items.Count(); ++i) {
        TFuzzyStreamToken* t = items.Token(i);
        const TItemKind k = KindOf(*t);
        if (k == TItemKind::Operand) {
            // Example: "very hot and cold" gives the postfix "hot very cold and", while "hot cold"
            // closes a group after "hot" and so yields two groups.
            if (havePrev && (prev == TItemKind::Operand || prev == TItemKind::Close)) closeGroup();
            postfix.push_back(t);
        } else if (k == TItemKind::Close) {
            while (!stack.empty() && stack.back().second != TItemKind::Open) {
                postfix.push_back(stack.back().first);
                stack.pop_back();
            }
            // Discards the matching '['.
            if (!stack.empty()) stack.pop_back();
            --depth;
        } else {
            while (!stack.empty() && InputRank(k) >= StackRank(stack.back().second)) {
                postfix.push_back(stack.back().first);
                stack.pop_back();
            }
            stack.push_back({t, k});
            if (k == TItemKind::Open) ++depth;
        }
        prev = k;
        havePrev = true;
    }
    closeGroup();

    TRef<TFuzzySet> result;
    if (postfix.empty()) {
        // An item list with no items evaluates to the variable's empty set.
        result = variable.EmptySet();
    } else {
        std::vector<TRef<TFuzzySet>> sets;
        auto pop = [&](TFuzzyStreamToken* item) {
            if (sets.empty())
                RaiseParseError(kEvalCtx, Format("Missing fuzzy operand to be modified by hedge: %s", item->PrintForm()));
            TRef<TFuzzySet> s = std::move(sets.back());
            sets.pop_back();
            return s;
        };
        // Evaluates the postfix with a stack of sets; with several groups, each group leaves its
        // own set and only the last one is returned.
        for (TFuzzyStreamToken* item : postfix) {
            const TItemKind k = KindOf(*item);
            if (k == TItemKind::Operand) {
                sets.push_back(OperandToSet(variable, *item));
            } else if (k == TItemKind::Hedge) {
                TRef<TFuzzySet> s = pop(item);
                if (MustCopy(*s)) s = variable.CopySet(*s);
                s->ApplyHedge(item->Text());
                sets.push_back(std::move(s));
            } else {
                const std::string& w = item->Text();
                // Right is popped first because postfix puts the left operand earlier.
                TRef<TFuzzySet> right = pop(item);
                TRef<TFuzzySet> left = pop(item);
                int op;
                if ((op = FuzzyIntersectionIndex(w)) >= 0) {
                    sets.push_back(left->Intersection(*right, TFuzzyOperation(op)));
                } else if ((op = FuzzyUnionIndex(w)) >= 0) {
                    sets.push_back(left->Union(*right, TFuzzyOperation(op)));
                } else {
                    if (MustCopy(*left)) left = variable.CopySet(*left);
                    // Other binaries are arithmetic operators: the right set contributes only its
                    // MeanOfMaxima, which is applied to the left set (copied first when MustCopy
                    // requires it).
                    left->ApplyOperator(w, right->MeanOfMaxima());
                    sets.push_back(std::move(left));
                }
            }
        }
        result = sets.back();
    }

    if (auto* cv = dynamic_cast<TFuzzyVariable*>(&variable)) {
        if (OnEvalExpression) {
            std::string text;
            // Handlers receive the postfix items each followed by a space, and the interface
            // handler may replace the result.
            for (auto* t : postfix) text += t->PrintForm() + " ";
            OnEvalExpression(this, cv, text, result);
        }
    } else if (auto* iv = dynamic_cast<TIFuzzyVariable*>(&variable)) {
        if (OnEvalExpressionIntf) {
            std::string text;
            for (auto* t : postfix) text += t->PrintForm() + " ";
            TRef<TIFuzzySet> r = DynamicRefCast<TIFuzzySet>(result);
            OnEvalExpressionIntf(iv, text, r);
            result = r;
        }
    }
    return result;
}

TRef<TFuzzySet> TOXFuzzyLogicParser::OperandToSet(TCustomFuzzyVariable& variable, TFuzzyStreamToken& token) {
    switch (token.DataType()) {
        case TFuzzyStreamToken::dtWord:
        case TFuzzyStreamToken::dtString: {
            const std::string& w = token.Text();
            // An empty word or FuzzyEmptySetName gives the empty set; any other name must be a
            // term of the variable.
            if (w.empty() || w == FuzzyEmptySetName) return variable.EmptySet();
            if (TFuzzySet* s = variable.Items().Find(w)) return s;
            RaiseParseError(kEvalCtx, Format("Invalid item in fuzzy expression: %s", token.PrintForm()));
        }
        case TFuzzyStreamToken::dtInteger:
        case TFuzzyStreamToken::dtFloat: {
            // A number becomes a singleton result set named by its printed form.
            TRef<TFuzzySet> s = variable.CreateResultSet();
            const std::string pf = token.PrintForm();
            s->Singleton(token.Number());
            s->SetName(pf);
            s->SetExpressionText(pf);
            return s;
        }
        case TFuzzyStreamToken::dtVariable: {
            // A '?' variable takes its text from the logic component's Variables (the empty text
            // when there is no component). That text is evaluated as an expression, and the
            // resulting set is then renamed after the token.
            const std::string value = FuzzyLogic() ? FuzzyLogic()->VariableValue(token.Text()) : std::string();
            TRef<TFuzzySet> s = EvalText(variable, value);
            if (MustCopy(*s)) s = variable.CopySet(*s);
            s->SetName(token.PrintForm());
            return s;
        }
        case TFuzzyStreamToken::dtTokenList: {
            TFuzzyStreamTokenList* list = token.List();
            if (!list || list->Empty())
                RaiseParseError(kEvalCtx, Format("Invalid item in fuzzy expression: %s", token.PrintForm()));
            TRef<TFuzzySet> s = variable.CreateResultSet();
            s->SetName(token.PrintForm());
            // A list whose first item is itself a list is read as X/Y point pairs. Otherwise the
            // first item names a fuzzy function and the remaining items are its arguments.
            if (list->Token(0)->DataType() == TFuzzyStreamToken::dtTokenList) {
                ConvertListToValues(*s, *list);
                return s;
            }
            const std::string name = list->Token(0)->PrintForm();
            // Arguments come from a clone, so deleting the name leaves the token's own list
            // intact.
            TRef<TBaseStreamTokenList> argsBase = list->Clone();
            auto* args = static_cast<TFuzzyStreamTokenList*>(argsBase.Get());
            args->Delete(0);
            return CalcFuzzyFunction(s, name, *args);
        }
        case TFuzzyStreamToken::dtFuzzySetIntf:
        case TFuzzyStreamToken::dtFuzzySetObject:
            if (TFuzzySet* s = token.FuzzySet()) return s;
            break;
        default: break;
    }
    RaiseParseError(kEvalCtx, Format("Invalid item in fuzzy expression: %s", token.PrintForm()));
}

void TOXFuzzyLogicParser::ConvertListToValues(TFuzzySet& set, TFuzzyStreamTokenList& list) {
    const char* ctx = "ConvertListToValues";
    TFuzzyUpdateGuard guard(set.Values());
    for (int i = 0; i < list.Count(); ++i) {
        TFuzzyStreamToken* item = list.Token(i);
        TFuzzyStreamTokenList* pair = item->List();
        // Every item must be a list of exactly two numbers, X then Y; anything else raises a parse
        // error under this routine's name.
        if (!pair || pair->Count() != 2)
            RaiseParseError(ctx, Format("Invalid X/Y value pair: %s", item->PrintForm()));
        if (!pair->Token(0)->IsNumber() || !pair->Token(1)->IsNumber()) RaiseParseError(ctx, "Expected number");
        set.Values().Add(pair->Token(0)->Number(), pair->Token(1)->Number());
    }
}

}  // namespace ie

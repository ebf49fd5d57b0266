#include "fuzzy/FuzzyText.h"

#include <vector>

#include "values/Format.h"

namespace ie {

TFuzzyTextRef TFuzzyText::Leaf(std::string text) {
    if (text.empty()) return nullptr;
    auto* n = new TFuzzyText();
    n->fKind = TKind::Leaf;
    n->fHasBlank = text.find(' ') != std::string::npos;
    n->fText = std::move(text);
    return TFuzzyTextRef(n);
}

TFuzzyTextRef TFuzzyText::Number(TFzyFloat value) {
    auto* n = new TFuzzyText();
    n->fKind = TKind::Number;
    n->fValue = value;
    return TFuzzyTextRef(n);
}

TFuzzyTextRef TFuzzyText::Binary(TFuzzyTextRef left, const char* op, TFuzzyTextRef right) {
    auto* n = new TFuzzyText();
    n->fKind = TKind::Binary;
    n->fHasBlank = true;
    n->fOp = op;
    n->fA = std::move(left);
    n->fB = std::move(right);
    return TFuzzyTextRef(n);
}

TFuzzyTextRef TFuzzyText::Suffix(TFuzzyTextRef base, const char* op, TFzyFloat value) {
    auto* n = new TFuzzyText();
    n->fKind = TKind::Suffix;
    n->fHasBlank = true;
    n->fOp = op;
    n->fValue = value;
    n->fA = std::move(base);
    return TFuzzyTextRef(n);
}

TFuzzyTextRef TFuzzyText::Prefix(const char* prefix, TFuzzyTextRef base) {
    auto* n = new TFuzzyText();
    n->fKind = TKind::Prefix;
    n->fHasBlank = true;
    n->fOp = prefix;
    n->fA = std::move(base);
    return TFuzzyTextRef(n);
}

// Names grow with every union of a chain of combined facts, so nodes can be
// nested very deeply: writing and destroying them use explicit stacks.
void TFuzzyText::AppendTo(std::string& out) const {
    // A work item is a node to write, or (node == nullptr) a literal text;
    // items are pushed in reverse order of writing.
    struct TWork {
        const TFuzzyText* node;
        std::string lit;
    };
    std::vector<TWork> work;
    work.push_back({this, {}});
    auto pushOperand = [&work](const TFuzzyTextRef& t) {
        if (!t) return;
        if (t->HasBlank()) {
            work.push_back({nullptr, "]"});
            work.push_back({t.Get(), {}});
            work.push_back({nullptr, "["});
        } else {
            work.push_back({t.Get(), {}});
        }
    };
    while (!work.empty()) {
        TWork w = std::move(work.back());
        work.pop_back();
        if (!w.node) {
            out += w.lit;
            continue;
        }
        const TFuzzyText& n = *w.node;
        switch (n.fKind) {
            case TKind::Leaf: out += n.fText; break;
            case TKind::Number: out += Format("%.4f", n.fValue); break;
            case TKind::Binary:
                pushOperand(n.fB);
                work.push_back({nullptr, std::string(" ") + n.fOp + " "});
                pushOperand(n.fA);
                break;
            case TKind::Suffix:
                work.push_back({nullptr, std::string(" ") + n.fOp + " " + Format("%.4f", n.fValue)});
                if (n.fA) work.push_back({n.fA.Get(), {}});
                break;
            case TKind::Prefix:
                if (n.fA) work.push_back({n.fA.Get(), {}});
                work.push_back({nullptr, std::string(n.fOp) + " "});
                break;
        }
    }
}

TFuzzyText::~TFuzzyText() {
    // Release children iteratively: a child whose only reference is ours is
    // taken apart here instead of destroying its own children recursively.
    std::vector<const TFuzzyText*> doomed;
    auto take = [&](TFuzzyTextRef& r) {
        if (!r) return;
        if (r->RefCount() == 1) doomed.push_back(r.Detach());
        else r = nullptr;
    };
    take(fA);
    take(fB);
    while (!doomed.empty()) {
        auto* n = const_cast<TFuzzyText*>(doomed.back());
        doomed.pop_back();
        take(n->fA);
        take(n->fB);
        n->Release();  // its children are already detached
    }
}

std::string TFuzzyText::Str() const {
    if (fKind == TKind::Leaf) return fText;
    std::string s;
    AppendTo(s);
    return s;
}

}  // namespace ie

// Immutable, shared text of a fuzzy set's name or expression. Operations that
// run inside the rule matcher (union, intersection, correlation) compose the
// text of their result from their operands' texts; composing makes one small
// node and formats nothing, and the text is written out only when asked. A
// node never changes, so renaming an operand later does not change a result
// composed earlier.
#pragma once

#include <string>

#include "fuzzy/FuzzyTypes.h"
#include "values/Counted.h"

namespace ie {

class TFuzzyText : public TCounted {
public:
    enum class TKind : uint8_t { Leaf, Number, Binary, Suffix, Prefix };

    // A plain text; an empty text gives no node.
    static TRef<const TFuzzyText> Leaf(std::string text);
    // A number written "%.4f".
    static TRef<const TFuzzyText> Number(TFzyFloat value);
    // left + " " + op + " " + right, an operand containing a blank written in
    // square brackets.
    static TRef<const TFuzzyText> Binary(TRef<const TFuzzyText> left, const char* op,
                                         TRef<const TFuzzyText> right);
    // base + " " + op + " " + value "%.4f" (arithmetic on a set).
    static TRef<const TFuzzyText> Suffix(TRef<const TFuzzyText> base, const char* op, TFzyFloat value);
    // prefix + " " + base (a hedge applied to a set).
    static TRef<const TFuzzyText> Prefix(const char* prefix, TRef<const TFuzzyText> base);

    std::string Str() const;
    void AppendTo(std::string& out) const;
    // True when the written text contains a blank.
    bool HasBlank() const noexcept { return fHasBlank; }
    TKind Kind() const noexcept { return fKind; }
    // The text of a leaf (empty for other kinds).
    const std::string& LeafText() const noexcept { return fText; }

    // Text of a possibly absent node.
    static std::string StrOf(const TRef<const TFuzzyText>& t) { return t ? t->Str() : std::string(); }

    ~TFuzzyText() override;

private:
    TFuzzyText() = default;

    TKind fKind = TKind::Leaf;
    bool fHasBlank = false;
    const char* fOp = nullptr;  // static vocabulary text
    TFzyFloat fValue = 0;
    std::string fText;
    TRef<const TFuzzyText> fA, fB;
};

using TFuzzyTextRef = TRef<const TFuzzyText>;

}  // namespace ie

// Generic lexer tokens and token lists for lexers other than the construct
// lexer (the fuzzy-logic text lexer builds on them). A token carries its kind
// as an integer code chosen by the lexer that makes it; the codes fixed here
// are 2 string, 3 integer, 4 float and 5 variable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "values/Counted.h"

namespace ie {

class TBaseStreamToken : public TCounted {
public:
    static constexpr int dtString = 2;
    static constexpr int dtInteger = 3;
    static constexpr int dtFloat = 4;
    static constexpr int dtVariable = 5;

    TBaseStreamToken() = default;
    TBaseStreamToken(int dataType, std::string text, double number = 0, int lineNumber = 0)
        : fDataType(dataType), fLineNumber(lineNumber), fText(std::move(text)), fNumber(number) {}

    int DataType() const noexcept { return fDataType; }
    virtual void SetDataType(int v) { fDataType = v; }
    int LineNumber() const noexcept { return fLineNumber; }
    void SetLineNumber(int v) { fLineNumber = v; }
    const std::string& Text() const noexcept { return fText; }
    void SetText(std::string v) { fText = std::move(v); }
    double Number() const noexcept { return fNumber; }
    void SetNumber(double v) { fNumber = v; }
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t v) { fTag = v; }
    const std::string& WhiteSpace() const noexcept { return fWhiteSpace; }
    void SetWhiteSpace(std::string v) { fWhiteSpace = std::move(v); }

    // Printed form: a string as backslash, quote, text, quote, backslash; an
    // integer truncated in decimal; a float "%.4f"; a variable "?" + name;
    // anything else its text, or the character of its code when the text is
    // empty.
    virtual std::string PrintForm() const;

    // A new token of the same class with the same properties.
    virtual TRef<TBaseStreamToken> Clone() const;
    // Copies the six properties (and whatever a subclass adds).
    virtual void Assign(const TBaseStreamToken& source);
    // Two tokens are equal when kind, line and number agree.
    virtual bool Equals(const TBaseStreamToken& other) const;

private:
    int fDataType = 0;
    int fLineNumber = 0;
    std::string fText;
    double fNumber = 0;
    int32_t fTag = 0;
    std::string fWhiteSpace;
};

// An ordered list of tokens; counted like the tokens it holds.
class TBaseStreamTokenList : public TCounted {
public:
    using TItem = TRef<TBaseStreamToken>;

    int Count() const noexcept { return int(fItems.size()); }
    bool Empty() const noexcept { return fItems.empty(); }
    const TItem& Item(int index) const;
    void SetItem(int index, TItem token);
    int Add(TItem token);
    void Insert(int index, TItem token);
    void Delete(int index);
    void Clear() { fItems.clear(); }
    int IndexOf(const TBaseStreamToken* token) const;
    const TItem& First() const { return Item(0); }
    const TItem& Last() const { return Item(Count() - 1); }
    std::vector<TItem>::const_iterator begin() const { return fItems.begin(); }
    std::vector<TItem>::const_iterator end() const { return fItems.end(); }

    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t v) { fTag = v; }

    // Every token's printed form followed by one blank.
    virtual std::string PrintForm() const;
    // A new list of the same class holding clones of every token.
    virtual TRef<TBaseStreamTokenList> Clone() const;
    // Copies clones of the source's tokens and its tag; any object that is
    // not a token list raises EListError "Error assigning list".
    virtual void Assign(const TCounted& source);

protected:
    virtual TRef<TBaseStreamTokenList> NewInstance() const;

private:
    std::vector<TItem> fItems;
    int32_t fTag = 0;
};

}  // namespace ie

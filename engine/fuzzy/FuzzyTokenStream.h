// Lexer and tokens of the fuzzy-logic text format (deffuzzy constructs and
// linguistic expressions). The lexer reads a whole construct ahead, so the
// parser can push tokens back, and keeps an echo of the construct read so
// far for error messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parser/BaseStreamToken.h"

namespace ie {

class TFuzzySet;
class TFuzzyStreamTokenList;

class TFuzzyStreamToken : public TBaseStreamToken {
public:
    // Token kinds; punctuation tokens use their character code.
    static constexpr int dtEOF = 0;
    static constexpr int dtWord = 1;
    static constexpr int dtInterface = 6;
    static constexpr int dtTokenList = 7;
    static constexpr int dtFuzzySetIntf = 8;
    static constexpr int dtObject = 9;
    static constexpr int dtFuzzySetObject = 10;

    using TBaseStreamToken::TBaseStreamToken;

    // Attaching sets DataType: a token list 7, a fuzzy set 8, any other
    // interface 6, nothing 0.
    void AttachInterface(TRef<TCounted> intf);
    // Attaching a fuzzy set object sets 10, any other object 9, nothing 0.
    void AttachObject(TRef<TCounted> obj);
    const TRef<TCounted>& AttachedInterface() const noexcept { return fInterface; }
    const TRef<TCounted>& AttachedObject() const noexcept { return fObject; }
    // The attached token list (DataType 7) or fuzzy set (8 or 10), or nullptr.
    TFuzzyStreamTokenList* List() const;
    TFuzzySet* FuzzySet() const;

    bool IsChar(char c) const noexcept { return DataType() == static_cast<unsigned char>(c); }
    bool IsWord() const noexcept { return DataType() == dtWord; }
    bool IsWord(const char* w) const { return DataType() == dtWord && Text() == w; }
    bool IsNumber() const noexcept { return DataType() == dtInteger || DataType() == dtFloat; }
    bool IsEOF() const noexcept { return DataType() == dtEOF; }

    std::string PrintForm() const override;
    TRef<TBaseStreamToken> Clone() const override;
    void Assign(const TBaseStreamToken& source) override;

private:
    TRef<TCounted> fInterface;
    TRef<TCounted> fObject;
};

using TFuzzyTokenRef = TRef<TFuzzyStreamToken>;

class TFuzzyStreamTokenList : public TBaseStreamTokenList {
public:
    TFuzzyStreamToken* Token(int index) const { return static_cast<TFuzzyStreamToken*>(Item(index).Get()); }

protected:
    TRef<TBaseStreamTokenList> NewInstance() const override;
};

class TFuzzyLogicTokenStream {
public:
    // Token hints of MakeToken besides the punctuation characters.
    static constexpr int hintEOF = 0;
    static constexpr int hintWord = 1;
    static constexpr int hintLineBreak = 13;
    static constexpr int hintString = '"';

    explicit TFuzzyLogicTokenStream(std::string text);

    int LineNumber() const noexcept { return fLine; }
    // The next token of the current construct (reading the next construct
    // ahead when none is waiting).
    TFuzzyTokenRef NextToken();
    void PushBack(const TFuzzyTokenRef& token);
    // One token straight from the text.
    TFuzzyTokenRef ReadToken();
    // Lexical errors are EFzyParseException.
    TFuzzyTokenRef MakeToken(int hint, const std::string& text);
    // The last token delivered; when none yet, the next token is read first.
    TFuzzyTokenRef CurrentToken();
    // Text of the current construct delivered so far.
    const std::string& EchoText() const noexcept { return fEcho; }
    int Depth() const noexcept { return fDepth; }

    void Reset();
    void SkipLine();
    void SkipConstruct();
    std::string PeekConstructName();

private:
    bool AtEnd() const noexcept { return fPos >= fText.size(); }
    int Peek() const noexcept { return AtEnd() ? -1 : static_cast<unsigned char>(fText[fPos]); }
    void SkipWhiteSpace();

    std::string fText;
    size_t fPos = 0;
    int fLine = 1;
    std::string fPending;
    std::vector<TFuzzyTokenRef> fLookAhead;  // top is the back
    std::string fEcho;
    TFuzzyTokenRef fLast;
    int fDepth = 0;
};

}  // namespace ie

// The lexer of the construct language. It reads tokens from a text stream,
// delivers them construct by construct (a whole parenthesised construct is
// read ahead), lets the parser push tokens back, counts lines and keeps an
// echo of the tokens delivered in the current construct for error messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parser/StreamToken.h"
#include "parser/TextStream.h"

namespace ie {

// Hints of MakeToken besides the punctuation characters and the double quote.
enum : int {
    thEOF = 0,         // end of input (a non-empty text is made a word)
    thWord = 1,        // a word to classify
    thString = '"',    // a string literal
    thLineBreak = 13,  // a line break: the word "CRLF" (LF, 10, is accepted too)
};

// Source of fresh names for anonymous variables ("?" and "$?" alone). The
// engine implements it over its SymbolIndex.
class ISymbolSource {
public:
    virtual ~ISymbolSource() = default;
    // Answers prefix followed by the current index, then increases the index.
    virtual std::string NewSymbol(const std::string& prefix) = 0;
};

// The lexer operations, without their implementation.
class TIETokenizerStream : public TGTextStream {
public:
    using TGTextStream::TGTextStream;
    using TGBufferStream::PushBack;

    // Empties the look-ahead and the echo text.
    virtual void Reset() = 0;
    // Reads and discards the rest of the current line.
    virtual void SkipLine() = 0;
    // Delivers and discards tokens until the parenthesis depth is 0 again or
    // the end token comes.
    virtual void SkipConstruct() = 0;
    virtual IStreamToken NextToken() = 0;
    virtual void PushBack(const IStreamToken& token) = 0;
    virtual std::string PeekConstructName() = 0;
    virtual IStreamToken ReadToken() = 0;
    virtual IStreamToken MakeToken(int hint, const std::string& text) = 0;
    virtual std::string EchoText() = 0;
    // The last token delivered; when none has been, the next one is delivered first.
    virtual IStreamToken CurrentToken() = 0;
    virtual int LineNumber() const = 0;
};

class TIEClipsStream : public TIETokenizerStream {
public:
    // Over a stream the caller keeps alive.
    explicit TIEClipsStream(TStream* stream);
    // Over a stream the lexer owns (e.g. a TOXStringStream holding a text).
    explicit TIEClipsStream(std::unique_ptr<TStream> stream);
    // Over a file the lexer opens itself; raises EFOpenError.
    TIEClipsStream(const std::string& fileName, int mode);

    using TIETokenizerStream::PushBack;

    void Reset() override;
    void SkipLine() override;
    void SkipConstruct() override;
    IStreamToken NextToken() override;
    void PushBack(const IStreamToken& token) override;
    std::string PeekConstructName() override;
    IStreamToken ReadToken() override;
    IStreamToken MakeToken(int hint, const std::string& text) override;
    std::string EchoText() override { return fEcho.DataString(); }
    IStreamToken CurrentToken() override;
    int LineNumber() const override { return fLineNumber; }

    void SetLineNumber(int line) noexcept { fLineNumber = line; }
    // Parenthesis depth of the tokens delivered so far.
    int Depth() const noexcept { return fDepth; }
    // White space and comments skipped since the last token that took them.
    const std::string& PendingWhiteSpace() const noexcept { return fPendingWhiteSpace; }
    // Names anonymous variables; without one the lexer numbers them itself from 1.
    void SetSymbolSource(ISymbolSource* source) noexcept { fSymbolSource = source; }
    ISymbolSource* SymbolSource() const noexcept { return fSymbolSource; }

private:
    // Skips white space and comments into the pending white space; answers
    // the first other byte (consumed) or -1 at the end.
    int SkipWhiteSpace();
    // Appends line break c (CR or LF, already read) to dest, taking the LF of
    // a CR LF pair, and counts the line.
    void TakeLineBreak(int c, std::string& dest);
    IStreamToken ReadString();
    IStreamToken ReadWordToken(int first);
    IStreamToken ClassifyWord(const std::string& text);
    // Makes a token that receives the pending white space; unless keep, the
    // pending white space is emptied.
    IStreamToken Emit(int dataType, std::string text, double number, bool keep);
    std::string NewAnonymousName(const std::string& prefix);
    void ReadConstruct();
    void Deliver(const IStreamToken& token);

    std::vector<IStreamToken> fLookAhead;  // a stack: the next token is at the back
    std::vector<IStreamToken> fReadAhead;  // the construct being read ahead, in order
    int fLineNumber = 1;
    std::string fTokenText;
    ISymbolSource* fSymbolSource = nullptr;
    int fOwnSymbolIndex = 1;
    TOXStringStream fEcho;
    IStreamToken fLastToken;
    int fDepth = 0;
    std::string fPendingWhiteSpace;
};

}  // namespace ie

// Logical streams, the capture file, batch redirection and the reading of
// values from text. Standard input and output ("t" or an empty name) go to
// the batch stream or capture file when one is active, else to the events.
#include "core/IOStreams.h"

#include <algorithm>

#include "core/InferenceEngine.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/Streams.h"
#include "parser/TextStream.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {

// %s receives the name of the missing event, "readline" or "read".
const char kNoInputHandler[] =
    "The %s event has not been implemented or unassigned.\r\nWarning: Implementation of this function requires a "
    "blocking mechanism, \r\nsuch as ShowModal, or the use of threads";

// Lets lexers name anonymous variables from the engine's counter by forwarding to
// TInferenceEngine::NewSymbol.
class TEngineSymbolSource : public ISymbolSource {
public:
    explicit TEngineSymbolSource(TInferenceEngine& engine) : fEngine(engine) {}
    std::string NewSymbol(const std::string& prefix) override { return fEngine.NewSymbol(prefix); }

private:
    TInferenceEngine& fEngine;
};

// Installs a lexer as the parser's stream and restores the previous one when
// the scope ends, also after an error.
class TParserStreamScope {
public:
    TParserStreamScope(TIEClipsParser& parser, TIEClipsStream* lexer) : fParser(parser), fOld(parser.Stream()) {
        parser.SetStream(lexer);
    }
    ~TParserStreamScope() { fParser.SetStream(fOld); }
    TParserStreamScope(const TParserStreamScope&) = delete;
    TParserStreamScope& operator=(const TParserStreamScope&) = delete;

private:
    TIEClipsParser& fParser;
    TIEClipsStream* fOld;
};

// A fresh end token; it is also answered when the input event leaves its token empty.
IStreamToken EndToken() { return IStreamToken(new TIEStreamToken(tkEOF, "EOF", 0.0, 0)); }

// What a batch read echoes: the token's text, or its printed form for tokens
// that keep no text (numbers).
std::string EchoOf(const TIEStreamToken& token) {
    // Tokens with empty text, such as numbers, echo their printed form instead.
    return token.Text().empty() ? token.PrintForm() : token.Text();
}

// One blank-separated word of a plain (non-tokenizing) text stream, as a
// word token; the end token when only white space is left.
IStreamToken ReadPlainWord(TGTextStream& stream) {
    // Blanks are skipped first, so leading white space is not taken for an empty word, which would
    // mean the end.
    stream.SkipBlanks();
    std::string word = stream.ReadWord();
    if (word.empty()) return EndToken();
    return IStreamToken(new TIEStreamToken(tkWord, std::move(word), 0.0, 0));
}

// Writes what a stream still buffers before it is closed; a write that
// fails (a stream opened for reading, a full disk) raises instead of losing
// the text silently in the stream's destructor.
void FlushBeforeClose(TGTextStream& stream, const std::string& name) {
    // Only a stream in the writing state is flushed; a stream that was only read holds nothing to
    // write.
    if (stream.State() == TGBufferStream::bsWriting && !stream.FlushBuffer())
        throw EStreamError(Format("Stream write error: %s", name));
}

}  // namespace

// Only exact texts match: "R" or "rw" answer false and leave access untouched.
bool FileAccessFromText(const std::string& text, TFileAccess& access) {
    if (text == "r") access = TFileAccess::faRead;
    else if (text == "r+") access = TFileAccess::faReadWrite;
    else if (text == "w") access = TFileAccess::faWrite;
    else if (text == "a") access = TFileAccess::faAppend;
    else return false;
    return true;
}

TIOStreams::TIOStreams(TInferenceEngine& engine)
    : fEngine(engine), fSymbols(std::make_unique<TEngineSymbolSource>(engine)) {}

TIOStreams::~TIOStreams() = default;

// ---------------------------------------------------------------- container

std::vector<TIOStreams::TEntry>::iterator TIOStreams::Locate(const std::string& name) {
    // Linear search with exact, case-sensitive comparison.
    return std::find_if(fStreams.begin(), fStreams.end(), [&](const TEntry& e) { return e.Name == name; });
}

void TIOStreams::Add(const std::string& name, std::unique_ptr<TGTextStream> stream) {
    // A null stream is ignored without error.
    if (!stream) return;
    auto it = Locate(name);
    if (it == fStreams.end()) {
        fStreams.push_back(TEntry{name, std::move(stream)});
        return;
    }
    switch (fEngine.DuplicateConstructs()) {
    case TDuplicateConstructs::dcOverwrite: {
        // The old stream is moved out before the new one is filed, so if its flush raises, the
        // entry already holds the new stream and the old one still closes as closing unwinds.
        std::unique_ptr<TGTextStream> closing = std::move(it->Stream);
        it->Stream = std::move(stream);
        FlushBeforeClose(*closing, name);
        break;
    }
    case TDuplicateConstructs::dcIgnore: break;  // the new stream closes as it goes out of scope
    case TDuplicateConstructs::dcError:
        // The new stream, still owned by the parameter, is closed while this exception unwinds.
        throw EIEException(Format("Duplicate streams defined with same name: \"%s\"", name));
    }
}

TGTextStream* TIOStreams::Find(const std::string& name) const {
    for (const TEntry& e : fStreams)
        if (e.Name == name) return e.Stream.get();
    return nullptr;
}

void TIOStreams::Remove(const std::string& name) {
    auto it = Locate(name);
    if (it == fStreams.end()) throw EIEException(Format("Invalid stream name: %s", name));
    // Unfile first, then close: a failing flush cannot leave a dangling entry.
    std::unique_ptr<TGTextStream> closing = std::move(it->Stream);
    fStreams.erase(it);
    FlushBeforeClose(*closing, name);
}

void TIOStreams::Clear() {
    // The list is moved out first, so the container is empty even when a flush raises.
    std::vector<TEntry> closing = std::move(fStreams);
    fStreams.clear();
    // Every stream is closed; the first failure is reported afterwards.
    std::string failed;
    for (TEntry& e : closing) {
        try {
            FlushBeforeClose(*e.Stream, e.Name);
        } catch (const EStreamError&) {
            // Only the first failing name is reported; the streams after it are still flushed and
            // closed.
            if (failed.empty()) failed = e.Name;
        }
    }
    if (!failed.empty()) throw EStreamError(Format("Stream write error: %s", failed));
}

std::vector<std::string> TIOStreams::Names() const {
    std::vector<std::string> names;
    names.reserve(fStreams.size());
    for (const TEntry& e : fStreams) names.push_back(e.Name);
    return names;
}

// ---------------------------------------------------------------- factory

std::unique_ptr<TIETokenizerStream> TIOStreams::CreateTokenizer(std::unique_ptr<TStream> stream) {
    // The lexer takes ownership of the byte stream.
    auto lexer = std::make_unique<TIEClipsStream>(std::move(stream));
    lexer->SetSymbolSource(fSymbols.get());
    return lexer;
}

std::unique_ptr<TGTextStream> TIOStreams::OpenFile(const std::string& fileName, TFileAccess access) {
    switch (access) {
    // Both reading modes give tokenizing streams; the writing modes below give plain text streams.
    case TFileAccess::faRead: return CreateTokenizer(std::make_unique<TFileStream>(fileName, fmOpenRead));
    case TFileAccess::faReadWrite:
        return CreateTokenizer(std::make_unique<TFileStream>(fileName, fmOpenReadWrite));
    case TFileAccess::faWrite: return std::make_unique<TGTextStream>(std::make_unique<TFileStream>(fileName, fmCreate));
    case TFileAccess::faAppend: {
        auto file = std::make_unique<TFileStream>(fileName, fmOpenOrCreate);
        // Positioned at the end, so writes follow the file's existing contents.
        file->Seek(0, soFromEnd);
        return std::make_unique<TGTextStream>(std::move(file));
    }
    }
    // Reached only for a value outside the enumeration.
    throw EIEException("Invalid file access");
}

// ---------------------------------------------------------------- capture

bool TIOStreams::DribbleOn(const std::string& fileName) {
    std::unique_ptr<TStream> file;
    try {
        // The file is created before the capture is replaced, so a failure of any std::exception
        // kind keeps the earlier capture.
        file = std::make_unique<TFileStream>(fileName, fmCreate);
    } catch (const std::exception&) {
        return false;
    }
    // Replacing fDribble closes the previous capture file, if any.
    fDribble = std::move(file);
    return true;
}

bool TIOStreams::DribbleOff() {
    fDribble.reset();
    return true;
}

// ---------------------------------------------------------------- batch

TIETokenizerStream* TIOStreams::InputRedirection() const noexcept { return fInput; }

bool TIOStreams::Batch(TStream& stream) {
    // The lexer lives on this frame; fInput points at it only while Batch runs.
    TIEClipsStream lexer(&stream);
    lexer.SetSymbolSource(fSymbols.get());
    struct TRedirection {
        TIEClipsStream*& input;
        TIEClipsStream* saved;
        ~TRedirection() { input = saved; }
    } redirection{fInput, fInput};
    fInput = &lexer;
    // Locals are destroyed in reverse order: the parser's stream is restored first, then fInput.
    TParserStreamScope scope(fEngine.Parser(), &lexer);
    // RunPropagatingExit makes an exit inside the batch also abort the command that started it.
    RunPropagatingExit(fEngine, [&] { fEngine.Parser().Parse(true); });
    return true;
}

bool TIOStreams::BatchFile(const std::string& fileName) {
    // The file stream's constructor raises when the file cannot be opened, so Batch never runs in
    // that case.
    TFileStream file(fileName, fmOpenRead);
    return Batch(file);
}

void RunPropagatingExit(TInferenceEngine& engine, const std::function<void()>& body) {
    const bool requestedBefore = engine.ExitRequested();
    // The flag is cleared so that only an exit requested by body raises the abort below.
    engine.SetExitRequested(false);
    struct TRestore {
        TInferenceEngine& e;
        bool before;
        ~TRestore() {
            // A flag set before the call is put back, and one set by body also stays set: before
            // false with body exiting leaves it true and raises EAbort; before true with no exit
            // in body leaves it true and raises nothing.
            if (before) e.SetExitRequested(true);
        }
    } restore{engine, requestedBefore};
    body();
    // Raised only when body returns normally; an exception from body passes through unchanged.
    if (engine.ExitRequested()) throw EAbort();
}

// ---------------------------------------------------------------- routing

void TIOStreams::PrintOut(const std::string& logicalName, const std::string& text) {
    if (IsStandard(logicalName)) {
        // A capture file takes standard output in place of OnPrintOut, and the bytes are written
        // as given.
        if (fDribble) fDribble->WriteBuffer(text.data(), int64_t(text.size()));
        else if (fEngine.OnPrintOut) fEngine.OnPrintOut(fEngine, logicalName, text);
        return;
    }
    if (TGTextStream* s = Find(logicalName)) {
        s->WriteText(text);
        return;
    }
    // Text for an unknown non-standard name is dropped when OnPrintOut is assigned; without the
    // event it raises.
    if (fEngine.OnPrintOut) return;
    throw EIEException(Format("Function is unimplemented or unassigned: %s", "printout"));
}

std::string TIOStreams::ReadLine(const std::string& logicalName) {
    // A named stream is tried first; an unknown name falls through to batch input or the event, as
    // standard input does.
    if (!IsStandard(logicalName))
        if (TGTextStream* s = Find(logicalName)) return s->ReadLine();
    if (fInput) {
        // The command that reads stands on the line before the data: a line
        // that holds nothing more after it is passed over.
        if (fInput->SkipToLineEnd()) fInput->SetLineNumber(fInput->LineNumber() + 1);
        std::string line = fInput->ReadLine();
        // The line just read is counted unless the stream ended in it.
        if (!fInput->AtEnd()) fInput->SetLineNumber(fInput->LineNumber() + 1);
        // The line is echoed with CRLF, so batch output reads as if it had been typed.
        PrintOut("t", line + "\r\n");
        return line;
    }
    if (fEngine.OnReadLine) {
        std::string text;
        // The event fills text; an event that leaves it untouched yields "".
        fEngine.OnReadLine(fEngine, logicalName, text);
        return text;
    }
    throw EIEException(Format(kNoInputHandler, "readline"));
}

IStreamToken TIOStreams::ReadToken(const std::string& logicalName) {
    if (!IsStandard(logicalName))
        if (TGTextStream* s = Find(logicalName)) {
            // Tokenizing streams give full tokens; plain text streams, the files opened with "w"
            // or "a", give word tokens only.
            if (auto* lexer = dynamic_cast<TIETokenizerStream*>(s)) return lexer->ReadToken();
            return ReadPlainWord(*s);
        }
    if (fInput) {
        IStreamToken token = fInput->ReadToken();
        // Each token read from a batch is echoed to standard output as ReadLine does.
        PrintOut("t", EchoOf(*token) + "\r\n");
        return token;
    }
    if (fEngine.OnReadToken) {
        IStreamToken token;
        fEngine.OnReadToken(fEngine, logicalName, token);
        // A null token from the event becomes the end token.
        return token ? token : EndToken();
    }
    throw EIEException(Format(kNoInputHandler, "read"));
}

// ---------------------------------------------------------------- engine forwarders

void TInferenceEngine::PrintOut(const std::string& logicalName, const std::string& text) {
    // The engine's entry points here all delegate to the TIOStreams built in its constructor.
    fIOStreams->PrintOut(logicalName, text);
}

std::string TInferenceEngine::ReadLine(const std::string& logicalName) { return fIOStreams->ReadLine(logicalName); }

IStreamToken TInferenceEngine::ReadToken(const std::string& logicalName) {
    return fIOStreams->ReadToken(logicalName);
}

bool TInferenceEngine::DribbleOn(const std::string& fileName) { return fIOStreams->DribbleOn(fileName); }

bool TInferenceEngine::DribbleOff() { return fIOStreams->DribbleOff(); }

bool TInferenceEngine::Batch(TStream& stream) { return fIOStreams->Batch(stream); }

bool TInferenceEngine::BatchFile(const std::string& fileName) { return fIOStreams->BatchFile(fileName); }

// ---------------------------------------------------------------- value from text

namespace {

std::string StripQuotes(const std::string& text) {
    // Every run of quotes at either end is stripped, not just one pair: ""ab"" gives ab, and text
    // made only of quotes gives "".
    size_t b = 0, e = text.size();
    while (b < e && text[b] == '"') ++b;
    while (e > b && text[e - 1] == '"') --e;
    return text.substr(b, e - b);
}

}  // namespace

IIEValue TInferenceEngine::ValueFromText(const std::string& text, TIEType kind) {
    switch (kind) {
    // dtNone gives an empty value whatever the text.
    case TIEType::dtNone: return IIEValue(new TIEValue());
    case TIEType::dtAtom: return MakeAtom(text);
    case TIEType::dtString: return MakeString(StripQuotes(text));
    case TIEType::dtInteger:
    case TIEType::dtFactId: {
        int32_t i;
        // Integers and fact ids share the int32 parse and keep the requested kind in the value.
        if (!TryParseInteger(text, i)) throw EConvertError(Format("'%s' is not a valid integer value", text));
        return IIEValue(new TIEValue(i, kind));
    }
    case TIEType::dtFloat: {
        double d;
        if (!TryParseFloat(text, d)) throw EConvertError(Format("'%s' is not a valid floating point value", text));
        return MakeFloat(d);
    }
    case TIEType::dtVariable:
    case TIEType::dtMultiVariable:
    case TIEType::dtSlot:
    // Variable and slot kinds keep the raw text unparsed.
    case TIEType::dtMultiSlot: return IIEValue(new TIEValue(text, kind));
    case TIEType::dtFunCall:
    case TIEType::dtList: {
        // A private lexer reads the text with the engine's symbol counter, and the parser's
        // previous stream is restored when the scope ends.
        TIEClipsStream lexer(std::make_unique<TStringStream>(text));
        TEngineSymbolSource symbols(*this);
        lexer.SetSymbolSource(&symbols);
        TParserStreamScope scope(*fParser, &lexer);
        if (kind == TIEType::dtFunCall) return IIEValue(new TIEValue(fParser->ParseFunCall()));
        IIEValue v = fParser->ParseValue();
        // Text that parses to nothing gives the empty list, and a single non-list value is
        // wrapped, so "5" gives a list holding 5.
        if (!v) return EmptyListValue();
        if (v->Is(TIEType::dtList)) return v;
        return MakeList(IValueVector(new TValueVector(TValueVector::TItems{v})));
    }
    case TIEType::dtFact: {
        // Parsed only: the fact is not asserted and its variables stay unresolved.
        TRef<TFact> fact = fParser->ParseFactText(text);
        return IIEValue(new TIEValue(TRef<IFact>(fact.Get())));
    }
    default: break;
    }
    // Names the kind for the error; an ordinal at or past kTIETypeCount is shown as "Unknown Type
    // (n)".
    const unsigned ordinal = unsigned(kind);
    const std::string name = ordinal < unsigned(kTIETypeCount) ? std::string(KindName(kind))
                                                               : "Unknown Type (" + std::to_string(ordinal) + ")";
    throw EIEException(Format("Unable to parse strings of %s at this time", name));
}

}  // namespace ie

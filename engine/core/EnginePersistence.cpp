// Saving an expert system or its facts as construct text, and loading them
// back. Every file opened here is a TFileStream local to the operation, so it
// is closed when the operation ends, also when an error propagates.
#include <ctime>
#include <string>

#include "core/InferenceEngine.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/Streams.h"
#include "values/Format.h"

namespace ie {

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr const char* kStars = "; *************************";
// The engine's version as stored in single precision.
constexpr float kEngineVersion = 2.1f;

void WriteText(TStream& stream, const std::string& text) {
    if (!text.empty()) stream.WriteBuffer(text.data(), int64_t(text.size()));
}

// A printed form as one entry of the saved text: ending in exactly one
// CR LF whether or not the printer ended it with one.
std::string Entry(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text + kCRLF;
}

// "YYYY-MM-DD hh:mm" in local time: the short date and time of the
// "; Created: " line.
std::string ShortDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

// A section of the saved text: an empty line, the stars, the title and
// (except for deffunctions) another empty line, then the text.
std::string Section(const std::string& title, const std::string& text, bool emptyLineAfterTitle = true) {
    std::string s = std::string(kCRLF) + kStars + kCRLF + title + kCRLF;
    if (emptyLineAfterTitle) s += kCRLF;
    return s + text;
}

// Installs a lexer over a stream as the parser's stream and restores the
// previous one afterwards, also after an error.
class TParserStream {
public:
    TParserStream(TInferenceEngine& engine, TStream& stream)
        : fParser(engine.Parser()), fLexer(&stream), fOld(fParser.Stream()) {
        fParser.SetStream(&fLexer);
    }
    ~TParserStream() { fParser.SetStream(fOld); }
    TParserStream(const TParserStream&) = delete;
    TParserStream& operator=(const TParserStream&) = delete;

private:
    TIEClipsParser& fParser;
    TIEClipsStream fLexer;
    TIEClipsStream* fOld;
};

}  // namespace

// ---------------------------------------------------------------- saving

std::string TInferenceEngine::SaveToString() {
    std::string globals = GlobalsText();

    std::string types;
    for (const auto& entry : fDefinedTypes) types += Entry(entry.Value->PrintForm());

    std::string templates;
    for (const IFactTemplate& t : TemplatesInPrintOrder()) templates += Entry(t->PrintForm());

    std::string functions;
    for (const IUserFunction& fn : UserFunctions())
        if (fn->IsInterpreted()) functions += Entry(fn->PrintForm());

    const int ruleCount = RuleCount();
    std::string rules;
    for (TRule* r : Rules()) rules += Entry(fParser->PrintRule(*r));

    std::string factSets;
    for (const auto& set : fFactSets) factSets += Entry(set->PrintForm());

    std::string facts;
    for (const auto& f : fFacts) facts += "    " + f->PrintForm(false) + kCRLF;

    std::string s;
    s += std::string(kStars) + kCRLF;
    s += Format("; Inference Engine v%.4f Output", double(kEngineVersion)) + kCRLF;
    s += "; Created: " + ShortDateTime() + kCRLF;
    s += "; Number of Global Variables: " + std::to_string(fGlobals.size()) + kCRLF;
    s += "; Number of Defined Types:    " + std::to_string(fDefinedTypes.Count()) + kCRLF;
    s += "; Number of Fact Templates:   " + std::to_string(fTemplates.Count()) + kCRLF;
    s += "; Number of Rules:            " + std::to_string(ruleCount) + kCRLF;
    s += "; Number of Fact Sets:        " + std::to_string(fFactSets.size()) + kCRLF;
    s += "; Number of Facts:            " + std::to_string(fFacts.Count()) + kCRLF;
    // The command's argument is the negation of the property.
    s += std::string("(set-fact-duplication ") + (fFactDuplication ? "FALSE" : "TRUE") + ")" + kCRLF;

    if (!globals.empty()) s += Section("; Global Variables ", globals);
    if (!types.empty()) s += Section("; Defined Types ", types);
    if (!templates.empty()) s += Section("; Fact Templates ", templates);
    if (!functions.empty()) s += Section("; Deffunctions ", functions, false);
    if (!rules.empty()) s += Section("; Rules ", rules);
    if (!factSets.empty()) s += Section("; Fact Sets ", factSets);
    if (!facts.empty()) s += Section("; Facts ", std::string("(assert") + kCRLF + facts + ")" + kCRLF);
    return s;
}

void TInferenceEngine::SaveToStream(TStream& stream) { WriteText(stream, SaveToString()); }

void TInferenceEngine::SaveToFile(const std::string& fileName) {
    // The text is complete before the file is created: a failing printer
    // leaves an existing file untouched.
    const std::string text = SaveToString();
    TFileStream file(fileName, fmCreate);
    WriteText(file, text);
}

void TInferenceEngine::SaveFactsToStream(TStream& stream) {
    std::string text;
    for (const auto& f : fFacts) text += f->PrintForm(false) + kCRLF;
    WriteText(stream, text);
}

void TInferenceEngine::SaveFactsToStream(TStream& stream, const std::string& templateName) {
    std::string text;
    for (const auto& f : fFacts)
        if (f->Template() && f->Template()->Name() == templateName) text += f->PrintForm(false) + kCRLF;
    WriteText(stream, text);
}

void TInferenceEngine::SaveFactsToFile(const std::string& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveFactsToStream(file);
}

void TInferenceEngine::SaveFactsToFile(const std::string& fileName, const std::string& templateName) {
    TFileStream file(fileName, fmCreate);
    SaveFactsToStream(file, templateName);
}

void TInferenceEngine::SaveDefinedTypesToStream(TStream& stream) {
    std::string text;
    for (const auto& entry : fDefinedTypes) text += Entry(entry.Value->PrintForm());
    WriteText(stream, text);
}

// ---------------------------------------------------------------- clearing containers

void TInferenceEngine::ClearFactTemplates() {
    fPendingAssertions.clear();
    fPendingRetractions.clear();
    NetworkClear();
    ClearFacts();
    ClearRules();
    fTemplates.Clear();
    if (OnClearFactTemplates) OnClearFactTemplates(*this);
}

void TInferenceEngine::ClearDefinedTypes() {
    ClearFactTemplates();
    for (const auto& entry : fDefinedTypes) entry.Value->SetOwner(nullptr);
    fDefinedTypes.Clear();
    if (OnClearDefinedTypes) OnClearDefinedTypes(*this);
}

// ---------------------------------------------------------------- loading

void TInferenceEngine::LoadFromStream(TStream& stream) {
    ClearDefinedTypes();
    ParseStream(stream);
}

void TInferenceEngine::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

void TInferenceEngine::LoadFactsFromStream(TStream& stream) {
    TParserStream swap(*this, stream);
    fParser->ParseFacts();
}

void TInferenceEngine::LoadFactsFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    LoadFactsFromStream(file);
}

}  // namespace ie

// Creation, settings, the function registry, globals and stream routing.
#include "core/InferenceEngine.h"

#include "functions/FunctionCall.h"
#include "functions/HaltRequest.h"
#include "packages/DefaultPackages.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/Streams.h"
#include "core/IOStreams.h"
#include "core/rete/ReteNetwork.h"
#include "values/Exceptions.h"
#include "values/Format.h"

#include <algorithm>
#include <iterator>

namespace ie {

// The parser, I/O streams and network are built before any package work; every package with an
// ordinal from 0 up to pFuzzyLogic is included, and the initial fact is asserted last, from
// fInitialFactTemplate.
TInferenceEngine::TInferenceEngine() : fRootContext(this) {
    fParser = std::make_unique<TIEClipsParser>(*this);
    fIOStreams = std::make_unique<TIOStreams>(*this);
    fNetwork = std::make_unique<TReteNetwork>(*this);
    fParser->RuleEngine = this;
    fParser->FileRule = [this](std::unique_ptr<TRule> rule) -> TRule* {
        TRule* r = rule.get();
        // r is read before the move; the parser gets it back only when AddRule accepts the rule.
        return AddRule(std::move(rule)) ? r : nullptr;
    };
    for (int p = 0; p <= int(TFunctionPackage::pFuzzyLogic); ++p) fPackages.Include(TFunctionPackage(p));
    CreateSpecialConstructs();
    LoadPackages();
    Assert(fInitialFactTemplate->CreateFact());
}

TInferenceEngine::~TInferenceEngine() {
    // No event may reach a dying owner.
    OnPrintOut = nullptr;
    OnReadLine = nullptr;
    OnAssertion = OnRetraction = nullptr;
    OnReset = OnClear = OnClearFacts = OnClearFactTemplates = OnClearDefinedTypes = nullptr;
    OnNewFactTemplate = OnRemoveFactTemplate = nullptr;
    OnAddDefinedType = OnRemoveDefinedType = nullptr;
    OnAddUserFunction = OnRemoveUserFunction = nullptr;
    OnStartInference = nullptr;
    OnEndInference = nullptr;
    OnRuleFired = nullptr;
    OnAddActivation = OnRemoveActivation = nullptr;
    OnAddRule = OnRemoveRule = nullptr;
    OnClearRules = nullptr;
    // Pending packages are dropped before Clear, so that no function lookup during the clear
    // creates one.
    fDestroying = true;
    fPendingPackages.clear();
    Clear();
    // The network goes before the packages, and the function map and root bindings go last.
    fNetwork.reset();
    // Packages unregister their functions from this engine first.
    fLoadedPackages.clear();
    fFunctions.clear();
    fRootContext.ClearBindings();
}

// ---------------------------------------------------------------- packages

void TInferenceEngine::SetPackages(TFunctionPackages p) {
    // An unchanged set keeps the packages already created.
    if (p == fPackages) return;
    fPackages = p;
    LoadPackages();
}

void TInferenceEngine::LoadPackages() {
    // Every created package is dropped; the new set is only recorded as pending and created on
    // demand.
    fLoadedPackages.clear();
    fPendingPackages.clear();
    using P = TFunctionPackage;
    // A package's index in this table is its place, the rank of its functions in listings:
    // pStandard 0 through pFuzzyLogic 8.
    static const P kOrder[] = {P::pStandard, P::pMiscellaneous, P::pPredicate, P::pMath,     P::pString,
                               P::pObject,   P::pTrigonometry,  P::pBusiness,  P::pFuzzyLogic};
    for (int place = 0; place < int(std::size(kOrder)); ++place)
        if (fPackages.Contains(kOrder[place])) fPendingPackages.push_back({kOrder[place], place});
    // The hook runs after the pending list is built.
    if (OnAddDefaultPackages) OnAddDefaultPackages(*this);
}

void TInferenceEngine::CreatePendingPackages(const std::string* name) {
    for (size_t i = 0; i < fPendingPackages.size();) {
        const TPendingPackage pending = fPendingPackages[i];
        // With a name, only pending packages that define it are created; with nullptr, all of them
        // are.
        if (name && !DefaultPackageHas(pending.kind, *name)) {
            ++i;
            continue;
        }
        // The entry is erased before creation, so a lookup made while the package registers cannot
        // create it again; i stays the same because the next entry moves into slot i.
        fPendingPackages.erase(fPendingPackages.begin() + long(i));
        std::unique_ptr<TUserPackage> pkg = CreateDefaultPackage(pending.kind);
        // A kind with no package is dropped from the pending list.
        if (!pkg) continue;
        // While this is set, AddUserFunction ranks the package's functions at its place; TDone
        // puts -1 back even when AddReasoner raises.
        fCreatingPlace = pending.place;
        struct TDone {
            int& place;
            ~TDone() { place = -1; }
        } done{fCreatingPlace};
        pkg->AddReasoner(this);
        fLoadedPackages.push_back(std::move(pkg));
    }
}

// ---------------------------------------------------------------- symbols

void TInferenceEngine::SetSymbolIndex(int32_t v) noexcept {
    // The index never moves back: with the index at 10, v 5 gives 11 and v 20 gives 20.
    if (v > fSymbolIndex) fSymbolIndex = v;
    else ++fSymbolIndex;
}

std::string TInferenceEngine::NewSymbol(const std::string& prefix) {
    // Prefix "gen" with the index at 7 gives "gen7" and leaves 8; past the int32 maximum the
    // unsigned step wraps.
    std::string s = prefix + std::to_string(fSymbolIndex);
    fSymbolIndex = int32_t(uint32_t(fSymbolIndex) + 1u);
    return s;
}

// ---------------------------------------------------------------- parsing

TErrorHandling TInferenceEngine::ParserErrorHandling() const { return fParser->ErrorHandling; }
void TInferenceEngine::SetParserErrorHandling(TErrorHandling h) { fParser->ErrorHandling = h; }
int TInferenceEngine::ParserMaxErrors() const { return fParser->MaxErrors; }
void TInferenceEngine::SetParserMaxErrors(int n) { fParser->MaxErrors = n; }

namespace {
// Installs a lexer as the parser's stream for one text and restores the
// previous one afterwards, also after an error.
class TStreamSwap {
public:
    TStreamSwap(TIEClipsParser& parser, TIEClipsStream* lexer) : fParser(parser), fOld(parser.Stream()) {
        parser.SetStream(lexer);
    }
    ~TStreamSwap() { fParser.SetStream(fOld); }

private:
    TIEClipsParser& fParser;
    TIEClipsStream* fOld;
};

class TEngineSymbols : public ISymbolSource {
public:
    explicit TEngineSymbols(TInferenceEngine& e) : fEngine(e) {}
    std::string NewSymbol(const std::string& prefix) override { return fEngine.NewSymbol(prefix); }

private:
    TInferenceEngine& fEngine;
};
}  // namespace

void TInferenceEngine::ParseStream(TStream& stream) {
    TIEClipsStream lexer(&stream);
    TEngineSymbols symbols(*this);
    lexer.SetSymbolSource(&symbols);
    // For the parse, the parser reads this lexer and the halt request is scoped to it.
    TStreamSwap swap(*fParser, &lexer);
    THaltRequestScope haltScope(fHaltRequest);
    fParser->Parse(true);
}

void TInferenceEngine::ParseString(const std::string& text) {
    TStringStream stream(text);
    ParseStream(stream);
}

std::unique_ptr<TRule> TInferenceEngine::ParseRuleText(const std::string& text) {
    TStringStream stream(text);
    TIEClipsStream lexer(&stream);
    TEngineSymbols symbols(*this);
    lexer.SetSymbolSource(&symbols);
    TStreamSwap swap(*fParser, &lexer);
    // ParseRule answers the rule; only the construct loop files it.
    return fParser->ParseRule();
}

IIEValue TInferenceEngine::Eval(const std::string& text) {
    TStringStream stream(text);
    TIEClipsStream lexer(&stream);
    TEngineSymbols symbols(*this);
    lexer.SetSymbolSource(&symbols);
    TStreamSwap swap(*fParser, &lexer);
    THaltRequestScope haltScope(fHaltRequest);
    // Only the first token decides: "(" makes the whole text a function call, and any other single
    // token becomes its value in the root context, so "1 2" gives 1 and empty text gives nil.
    IStreamToken token = lexer.NextToken();
    if (token->IsChar('(')) {
        lexer.PushBack(token);
        return fParser->ExecuteFunCall();
    }
    if (token->IsEOF()) return NilValue();
    return token->AsValueIn(&fRootContext);
}

// ---------------------------------------------------------------- function registry

std::string TInferenceEngine::PrintCall(const TFunctionCall& call) { return fParser->PrintFunCall(call); }

std::string TInferenceEngine::PrintUserFunction(const TIEUserFunction& fn) { return fParser->PrintUserFunction(fn); }

void TInferenceEngine::AddUserFunction(const IUserFunction& fn) {
    const std::string& name = fn->FunctionName();
    // A function named like a built-in one replaces it, as it would had the
    // package been created with the engine.
    const bool builtIn = fCreatingPlace >= 0;
    // Pending packages that define the name are created first, so that the user's function, filed
    // after them, is the one that stays.
    if (!builtIn && !fPendingPackages.empty()) CreatePendingPackages(&name);
    auto it = fFunctions.find(name);
    if (it != fFunctions.end()) {
        // Filing the same function again does nothing and raises no event.
        if (it->second.fn == fn) return;
        it->second.fn = fn;  // a replacement keeps its place in listings
    } else {
        // A built-in function ranks at its place shifted 40 bits, a user function at 2^48, and
        // both are ORed with a running count; a Math function (place 3) filed with count 12 ranks
        // 3·2^40 + 12.
        const uint64_t rank = builtIn ? uint64_t(fCreatingPlace) << 40 : uint64_t(1) << 48;
        fFunctions.emplace(name, TFunctionEntry{fn, rank | fFunctionsAdded++});
    }
    if (OnAddUserFunction) OnAddUserFunction(*this, fn);
}

void TInferenceEngine::RemoveUserFunction(const IUserFunction& fn) {
    auto it = fFunctions.find(fn->FunctionName());
    // Only the very function filed under the name is removed; a different function of that name is
    // left.
    if (it == fFunctions.end() || it->second.fn != fn) return;
    // Keeps the function alive for the event, since fn may refer to the handle inside the erased
    // entry.
    IUserFunction keep = it->second.fn;
    fFunctions.erase(it);
    if (OnRemoveUserFunction) OnRemoveUserFunction(*this, keep);
}

bool TInferenceEngine::FindFunction(const std::string& name, IUserFunction& out) const {
    auto it = fFunctions.find(name);
    if (it == fFunctions.end()) {
        // An unknown name with nothing pending is not found, and nothing is created.
        if (fPendingPackages.empty()) return false;
        // Creating a package changes no answer given before: as far as any
        // caller can tell, its functions were there from the start.
        const_cast<TInferenceEngine*>(this)->CreatePendingPackages(&name);
        it = fFunctions.find(name);
        if (it == fFunctions.end()) return false;
    }
    out = it->second.fn;
    return true;
}

int TInferenceEngine::FunctionCount() const {
    // A count or listing needs every pending package created first.
    if (!fPendingPackages.empty()) const_cast<TInferenceEngine*>(this)->CreatePendingPackages(nullptr);
    return int(fFunctions.size());
}

std::vector<IUserFunction> TInferenceEngine::UserFunctions() const {
    if (!fPendingPackages.empty()) const_cast<TInferenceEngine*>(this)->CreatePendingPackages(nullptr);
    return FiledFunctions();
}

std::vector<IUserFunction> TInferenceEngine::FiledFunctions() const {
    std::vector<const TFunctionEntry*> entries;
    entries.reserve(fFunctions.size());
    for (const auto& [name, entry] : fFunctions) entries.push_back(&entry);
    // Sorting by rank lists functions in package order, then in filing order, whatever the map's
    // own order.
    std::sort(entries.begin(), entries.end(),
              [](const TFunctionEntry* a, const TFunctionEntry* b) { return a->order < b->order; });
    std::vector<IUserFunction> out;
    out.reserve(entries.size());
    for (const TFunctionEntry* e : entries) out.push_back(e->fn);
    return out;
}

void TInferenceEngine::AddDeffunction(const IUserFunction& fn) {
    // A pending package that defines the name is created first, so the duplicate check below sees
    // the built-in function.
    if (!fPendingPackages.empty()) CreatePendingPackages(&fn->FunctionName());
    auto it = fFunctions.find(fn->FunctionName());
    // The same function filed again skips the duplicate handling and only registers again.
    if (it != fFunctions.end() && it->second.fn != fn) {
        switch (fDuplicateConstructs) {
        case TDuplicateConstructs::dcIgnore: return;
        case TDuplicateConstructs::dcError:
            throw EIEException(Format("Function Name already exists: \"%s\"", fn->FunctionName()));
        case TDuplicateConstructs::dcOverwrite: {
            IUserFunction old = it->second.fn;
            // The old function is detached and unfiled before the new one registers through
            // AddReasoner.
            old->RemoveReasoner(this);
            RemoveUserFunction(old);
            break;
        }
        }
    }
    fn->AddReasoner(this);
}

// ---------------------------------------------------------------- globals

void TInferenceEngine::AddGlobalVariable(const std::string& name, IIEValue declared) {
    bool found = false;
    // A redeclared global keeps its place and takes the new declaration.
    for (auto& g : fGlobals)
        if (g.first == name) {
            g.second = declared;
            found = true;
        }
    if (!found) fGlobals.emplace_back(name, declared);
    IIEValue value = declared;
    // A declaration that is a function call is evaluated again in a child of the root context at
    // each call; other values are stored as declared, and a null value becomes nil.
    if (value && value->Is(TIEType::dtFunCall)) {
        auto child = fRootContext.CreateChild();
        value = value->Evaluate(child.get());
        child->ResetReturn();
    }
    fRootContext.SetGlobal(name, value ? value : NilValue());
}

void TInferenceEngine::ResetGlobalVariables() {
    // Loops over a copy, because AddGlobalVariable writes into fGlobals.
    auto copy = fGlobals;
    for (auto& [name, declared] : copy) AddGlobalVariable(name, declared);
}

std::string TInferenceEngine::GlobalsText() {
    std::string out;
    for (const auto& [name, declared] : fGlobals)
        out += fParser->PrintGlobals({{name, declared}}) + "\r\n";
    return out;
}

}  // namespace ie

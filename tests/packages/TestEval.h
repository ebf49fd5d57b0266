// Test-only reader and engine stand-in for the function packages: reads an
// s-expression such as (+ 1 (* 2 3)) into nested function calls, files the
// packages' functions by name and evaluates a text to its printed form.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Context.h"
#include "functions/FunctionCall.h"
#include "functions/UserPackage.h"
#include "values/Value.h"
#include "values/ValueVector.h"

namespace ie::test {

class TTestReasoner : public IReasoner {
public:
    std::string PrintCall(const TFunctionCall& call) override { return PrintCallText(call); }
    std::string PrintUserFunction(const TIEUserFunction& fn) override { return fn.PrintForm(); }
    void AddUserFunction(const IUserFunction& fn) override { fFunctions[fn->FunctionName()] = fn; }
    void RemoveUserFunction(const IUserFunction& fn) override { fFunctions.erase(fn->FunctionName()); }
    int FunctionCount() const override { return int(fFunctions.size()); }
    bool FindFunction(const std::string& name, IUserFunction& out) const override {
        auto it = fFunctions.find(name);
        if (it == fFunctions.end()) return false;
        out = it->second;
        return true;
    }

private:
    std::map<std::string, IUserFunction> fFunctions;
};

// Reader: integers, floats (with "." or an exponent), "strings" (with \" and
// \\ escapes), symbols as atoms, and (calls ...).
class TTestReader {
public:
    TTestReader(IReasoner* reasoner, const std::string& text) : fReasoner(reasoner), fText(text) {}

    IIEValue ReadValue() {
        SkipBlanks();
        if (fPos >= fText.size()) throw std::runtime_error("unexpected end of test input");
        const char c = fText[fPos];
        if (c == '(') return ReadCall();
        if (c == '"') return ReadString();
        const size_t start = fPos;
        while (fPos < fText.size() && !std::isspace(static_cast<unsigned char>(fText[fPos])) &&
               fText[fPos] != '(' && fText[fPos] != ')')
            ++fPos;
        return Word(fText.substr(start, fPos - start));
    }

private:
    IIEValue ReadCall() {
        ++fPos;  // "("
        SkipBlanks();
        const size_t start = fPos;
        while (fPos < fText.size() && !std::isspace(static_cast<unsigned char>(fText[fPos])) && fText[fPos] != ')')
            ++fPos;
        IFunCall call(new TFunctionCall(fReasoner, fText.substr(start, fPos - start)));
        for (SkipBlanks(); fPos < fText.size() && fText[fPos] != ')'; SkipBlanks()) call->AddArgument(ReadValue());
        if (fPos >= fText.size()) throw std::runtime_error("missing ) in test input");
        ++fPos;
        return IIEValue(new TIEValue(call));
    }

    IIEValue ReadString() {
        std::string s;
        for (++fPos; fPos < fText.size() && fText[fPos] != '"'; ++fPos) {
            if (fText[fPos] == '\\' && fPos + 1 < fText.size()) ++fPos;
            s += fText[fPos];
        }
        ++fPos;
        return MakeString(s);
    }

    static IIEValue Word(const std::string& w) {
        const bool hasDigit = w.find_first_of("0123456789") != std::string::npos;
        char* end = nullptr;
        if (hasDigit && w.find_first_of(".eE") == std::string::npos) {
            const long long v = std::strtoll(w.c_str(), &end, 10);
            if (*end == '\0') return MakeInteger(int32_t(v));
        } else if (hasDigit) {
            const double d = std::strtod(w.c_str(), &end);
            if (*end == '\0') return MakeFloat(d);
        }
        return MakeAtom(w);
    }

    void SkipBlanks() {
        while (fPos < fText.size() && std::isspace(static_cast<unsigned char>(fText[fPos]))) ++fPos;
    }

    IReasoner* fReasoner;
    std::string fText;
    size_t fPos = 0;
};

// An engine stand-in that serves packages, plus helper functions that make
// values the reader cannot write:
//   (create$ a b ...)   a multifield of the evaluated arguments
//   (fact-id n)          a fact identifier      (ext-addr n) an external address
//   (note x)             appends x's printed form to Log() and returns x
class TTestEngine {
public:
    TTestEngine() {
        fHelpers.AddReasoner(&fReasoner);
        Helper("create$", [](TFunctionCall& call, TIEContext* ctx) {
            IValueVector list(new TValueVector());
            for (int i = 0; i < call.ArgumentCount(); ++i) list->Add(call.Eval(i, ctx));
            return MakeList(list);
        });
        Helper("fact-id", [](TFunctionCall& call, TIEContext* ctx) {
            return IIEValue(new TIEValue(call.Eval(0, ctx)->AsInteger(), TIEType::dtFactId));
        });
        Helper("ext-addr", [](TFunctionCall& call, TIEContext* ctx) {
            IIEValue v(new TIEValue());
            v->SetAsExternalAddress(uintptr_t(call.Eval(0, ctx)->AsInteger()));
            return v;
        });
        Helper("note", [this](TFunctionCall& call, TIEContext* ctx) {
            IIEValue v = call.Eval(0, ctx);
            fLog += (fLog.empty() ? "" : " ") + v->PrintForm();
            return v;
        });
    }

    // Serves a package for the life of the engine.
    template <class P>
    P& Serve() {
        auto p = std::make_unique<P>(&fReasoner);
        P& ref = *p;
        fPackages.push_back(std::move(p));
        return ref;
    }

    IIEValue EvalValue(const std::string& text) {
        IIEValue v = TTestReader(&fReasoner, text).ReadValue();
        return v->Evaluate(&fContext);
    }
    std::string Eval(const std::string& text) { return EvalValue(text)->PrintForm(); }
    // The message of the error the text raises, or "no error".
    std::string Error(const std::string& text) {
        try {
            Eval(text);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    TTestReasoner& Reasoner() { return fReasoner; }
    std::string& Log() { return fLog; }

private:
    template <class F>
    void Helper(const std::string& name, F body) {
        fHelpers.AddFunction(IUserFunction(new TUserFunction(
            name, [body](TIEUserFunction&, TFunctionCall& call, TIEContext* ctx, IIEValue& result) {
                result = body(call, ctx);
            })));
    }

    TTestReasoner fReasoner;  // outlives the packages that file functions in it
    TIEContext fContext{nullptr};
    TUserPackage fHelpers;
    std::vector<std::unique_ptr<TUserPackage>> fPackages;
    std::string fLog;
};

}  // namespace ie::test

// An engine whose parser files data constructs in the engine itself; a
// stand-in engine side (FakeDataHost) serves what the engine cannot do yet
// (fuzzy variables with terms).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InferenceEngine.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "parser/DataParserHost.h"
#include "parser/Streams.h"
#include "support/FakeEngine.h"
#include "values/Exceptions.h"

namespace ie::test {

class FakeDataHost : public IDataParserHost {
public:
    FakeEngine Owner;
    std::vector<TRef<TFactSet>> FactSets;

    IFactOwner& DataOwner() override { return Owner; }
    void AddFactTemplate(const IFactTemplate& tpl) override { Owner.Templates[tpl->Name()] = tpl; }
    void AddDefinedType(const IIEDefinedType& type) override { Owner.Types[type->Name()] = type; }
    void AddFactSet(const TRef<TFactSet>& set) override { FactSets.push_back(set); }
    TRef<IFuzzySet> AddFuzzyTerm(IFuzzyTypeVariable& variable, const std::string& name, const IIEValue&) override {
        return TRef<IFuzzySet>(dynamic_cast<FakeFuzzyVariable&>(variable).AddTerm(name).Get());
    }
};

class DataParserTest : public ::testing::Test {
protected:
    DataParserTest() {
        engine.OnPrintOut = [this](TInferenceEngine&, const std::string&, const std::string& text) { out += text; };
    }

    // Runs text; answers the print-out, or the error message after "ERROR: ".
    std::string Run(const std::string& text) {
        out.clear();
        try {
            engine.ParseString(text);
        } catch (const std::exception& e) {
            return out + "ERROR: " + e.what();
        }
        return out;
    }

    // Runs one parse operation of the parser over text.
    template <class F>
    auto With(const std::string& text, F&& f) {
        TStringStream stream(text);
        TIEClipsStream lexer(&stream);
        TIEClipsParser& p = engine.Parser();
        TIEClipsStream* old = p.Stream();
        p.SetStream(&lexer);
        struct Restore {
            TIEClipsParser& p;
            TIEClipsStream* old;
            ~Restore() { p.SetStream(old); }
        } restore{p, old};
        return f(p);
    }

    // Files data constructs in a stand-in engine side from now on.
    void UseFakeHost() {
        engine.Parser().SetDataHost(&host);
        fake = true;
    }

    IFactTemplate Template(const std::string& name) {
        return fake ? host.Owner.FindTemplate(name) : engine.FindTemplate(name);
    }
    IIEDefinedType Type(const std::string& name) {
        return fake ? host.Owner.FindDefinedType(name) : engine.FindDefinedType(name);
    }
    const std::vector<TRef<TFactSet>>& FactSets() { return fake ? host.FactSets : engine.FactSets(); }
    IFactSlot Slot(const std::string& tpl, const std::string& slot) {
        IFactTemplate t = Template(tpl);
        return t ? t->SlotByName(slot) : nullptr;
    }

    FakeDataHost host;
    TInferenceEngine engine;
    bool fake = false;
    std::string out;
};

}  // namespace ie::test

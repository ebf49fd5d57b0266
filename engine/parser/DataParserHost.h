// What the parser of data constructs (templates, facts, fact sets, defined
// types) needs of the engine that files them. The engine implements it; the
// parser finds it through its engine, or a host set with SetDataHost.
#pragma once

#include <string>

#include "core/FactOwner.h"
#include "core/FactSet.h"
#include "core/FactTemplate.h"
#include "types/DefinedType.h"

namespace ie {

class TInferenceEngine;

class IDataParserHost {
public:
    virtual ~IDataParserHost() = default;

    // The owner given to parsed templates and defined types: template and
    // type look-up, assertion of facts read from fact files.
    virtual IFactOwner& DataOwner() = 0;

    // File a parsed construct in the engine's containers (duplicate
    // constructs handled as the engine is configured).
    virtual void AddFactTemplate(const IFactTemplate& tpl) = 0;
    virtual void AddDefinedType(const IIEDefinedType& type) = 0;
    // The set is not yet in the engine's fact-set list; filing gives it the engine.
    virtual void AddFactSet(const TRef<TFactSet>& set) = 0;

    // A term of a fuzzy type's variable: the evaluated term value (a fuzzy
    // value, a point list, a linguistic expression) turned into a set of the
    // variable when not already fuzzy, given the name, marked as defined and
    // added to the variable. Answers the set.
    virtual TRef<IFuzzySet> AddFuzzyTerm(IFuzzyTypeVariable& variable, const std::string& name,
                                         const IIEValue& value) = 0;
};

// The engine as host: its own containers, duplicate handling and assertion.
class TEngineDataHost final : public IDataParserHost {
public:
    explicit TEngineDataHost(TInferenceEngine& engine) : fEngine(engine) {}
    IFactOwner& DataOwner() override;
    void AddFactTemplate(const IFactTemplate& tpl) override;
    void AddDefinedType(const IIEDefinedType& type) override;
    void AddFactSet(const TRef<TFactSet>& set) override;
    // Raises until the engine's fuzzy variables take terms.
    TRef<IFuzzySet> AddFuzzyTerm(IFuzzyTypeVariable& variable, const std::string& name,
                                 const IIEValue& value) override;

private:
    TInferenceEngine& fEngine;
};

}  // namespace ie

// The engine's containers of templates, defined types and fact sets, with
// duplicate handling and the cascade when a template or type is replaced.
#include <algorithm>
#include <vector>
#include <set>

#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

// ---------------------------------------------------------------- templates

bool TInferenceEngine::AddFactTemplate(const IFactTemplate& tpl) {
    // A null template is refused with false. Filing the very object already filed under its name
    // answers true and changes nothing, so the duplicate policy below applies only when a
    // different object holds the name.
    if (!tpl) return false;
    const std::string name = tpl->Name();
    TRef<TFactTemplate> old;
    fTemplates.TryGet(name, old);
    if (old == tpl) return true;
    // Runs before the template is filed, so a template with no slots at all gets a multislot
    // "__Data" whose default is an empty list.
    if (tpl->SlotCount() == 0) tpl->AddMultiSlot("__Data", EmptyListValue());
    tpl->SetOwner(this);
    // A new name is filed and announced through OnNewFactTemplate. The replacement path below
    // files the template without that event.
    if (!old) {
        fTemplates.Put(name, tpl);
        if (OnNewFactTemplate) OnNewFactTemplate(*this, tpl);
        return true;
    }
    // The name is held by another object: dcIgnore keeps the old one and answers false, dcError
    // throws, and dcOverwrite falls through to the replacement.
    switch (fDuplicateConstructs) {
    case TDuplicateConstructs::dcIgnore: return false;
    case TDuplicateConstructs::dcError:
        throw EIEException(Format("Fact Template Name already exists: \"%s\"", name));
    case TDuplicateConstructs::dcOverwrite: break;
    }
    // Replace: the old template's facts and rules are re-created from their
    // text against the new definition.
    if (OnRemoveFactTemplate) OnRemoveFactTemplate(*this, old);
    // The texts are taken before the retraction, because retracting removes these facts from
    // fFacts.
    std::vector<std::string> factTexts;
    for (const auto& f : fFacts.Items())
        if (f->Template() == old) factTexts.push_back(f->PrintForm(false));
    // Retracts every fact of the old template, the newest first, through the full retraction path
    // of handlers, network and watch output.
    RetractNewestFirst([&](const TFact& f) { return f.Template() == old; });
    // The rules that use the old template are removed, and the texts this call answers are kept so
    // they can be parsed again.
    std::vector<std::string> ruleTexts = RemoveRulesUsingTemplate(*old);
    // Lines of fact sets whose first word is the template name are dropped, so a later Reset does
    // not assert facts in the old shape.
    ClearFactSetEntries(name);
    // The new template is filed before the texts are read again, so the facts and rules resolve
    // the name against the new definition.
    fTemplates.Put(name, tpl);
    ReparseDependents(factTexts, ruleTexts);
    return true;
}

// A single item that no longer fits the new definition is dropped; nothing
// is printed (the facts are asserted directly, rules print nothing).
void TInferenceEngine::ReparseDependents(const std::vector<std::string>& factTexts,
                                         const std::vector<std::string>& ruleTexts) {
    // Each text goes through AssertString: it is parsed, resolved against the root context and
    // asserted. Catching per text lets the remaining facts still be asserted after one fails.
    for (const std::string& text : factTexts) {
        try {
            AssertString(text);
        } catch (const std::exception&) {
        }
    }
    for (const std::string& text : ruleTexts) ParseStringIgnoringErrors(text);
}

// An unknown name does nothing. Otherwise the facts go first, then queued work, then rules, and
// the template's entry last.
void TInferenceEngine::RemoveFactTemplate(const std::string& name) {
    TRef<TFactTemplate> old;
    if (!fTemplates.TryGet(name, old)) return;
    // The queued assertions and retractions are purged of the template's facts, so no later
    // ProcessPendingFacts asserts or retracts a fact of a template that is gone.
    RetractNewestFirst([&](const TFact& f) { return f.Template() == old; });
    ClearFactSetEntries(name);
    auto drop = [&](std::vector<TRef<TFact>>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const TRef<TFact>& f) { return f->Template() == old; }),
                   list.end());
    };
    drop(fPendingAssertions);
    drop(fPendingRetractions);
    // The rule texts this call answers are dropped, because nothing is read again on removal.
    RemoveRulesUsingTemplate(*old);
    fTemplates.Remove(name);
    // Here the event follows the removal, while in AddFactTemplate's replacement it comes before
    // anything is changed.
    if (OnRemoveFactTemplate) OnRemoveFactTemplate(*this, old);
}

// Filed templates are searched first. The two special templates of CreateSpecialConstructs are not
// in fTemplates and are found only by name, so a filed template of the same name hides them.
IFactTemplate TInferenceEngine::FindTemplate(const std::string& name) {
    TRef<TFactTemplate> t;
    if (fTemplates.TryGet(name, t)) return t;
    if (fInitialFactTemplate && name == fInitialFactTemplate->Name()) return fInitialFactTemplate;
    if (fPlaceholderTemplate && name == fPlaceholderTemplate->Name()) return fPlaceholderTemplate;
    return nullptr;
}

// When no template of this name exists, an implied one is created and filed. AddFactTemplate then
// takes its new-name path, because FindTemplate missed the name.
IFactTemplate TInferenceEngine::ImpliedTemplate(const std::string& name) {
    if (IFactTemplate t = FindTemplate(name)) return t;
    IFactTemplate t = TFactTemplate::CreateImplied(this, name);
    AddFactTemplate(t);
    return t;
}

void TInferenceEngine::TemplateRenaming(TFactTemplate& tpl, const std::string& newName) {
    TRef<TFactTemplate> filed;
    // Acts only when tpl is the object filed under its current name; any other template is not
    // renamed in the map.
    if (!fTemplates.TryGet(tpl.Name(), filed) || filed.Get() != &tpl) return;
    TRef<TFactTemplate> other;
    // Renaming to a name held by another template throws before anything changes. Renaming to its
    // own name passes this test.
    if (fTemplates.TryGet(newName, other) && other.Get() != &tpl)
        throw EIEException(Format("Fact Template Name already exists: \"%s\"", newName));
    // Keeps a reference to the template while its entry is removed and filed again under the new
    // name.
    TRef<TFactTemplate> keep(&tpl);
    fTemplates.Remove(tpl.Name());
    fTemplates.Put(newName, keep);
}

std::vector<IFactTemplate> TInferenceEngine::TemplatesInPrintOrder() const {
    std::vector<IFactTemplate> roots, derived;
    // Templates without a parent come first, in the map's order. Templates with a parent are
    // placed in passes after that.
    for (const auto& entry : fTemplates) {
        const IFactTemplate& t = entry.Value;
        (t->Parent() ? derived : roots).push_back(t);
    }
    std::vector<IFactTemplate> out = roots;
    std::set<const TFactTemplate*> placed;
    for (const auto& t : roots) placed.insert(t.Get());
    // Every parent precedes its children; a cycle leaves some never placeable.
    while (!derived.empty()) {
        bool progress = false;
        for (auto it = derived.begin(); it != derived.end();) {
            const TFactTemplate* parent = (*it)->Parent().Get();
            // A child is placed once its parent is placed, or when no template is filed under the
            // parent's name. Example: with derived list [C, B], where B's parent is the root A and
            // C's parent is B, the first pass skips C and places B, and the second pass places C.
            if (placed.count(parent) || !fTemplates.ContainsKey(parent->Name())) {
                placed.insert(it->Get());
                out.push_back(*it);
                it = derived.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        // A full pass that places nothing means the remaining parents can never be placed, for
        // example two templates that name each other as parent.
        if (!progress) throw EIEException("Fact templates inheritance structure corrupted");
    }
    return out;
}

// ---------------------------------------------------------------- defined types

bool TInferenceEngine::AddDefinedType(const IIEDefinedType& type) {
    // A null type is refused with false. The same object already filed answers true with no
    // events.
    if (!type) return false;
    const std::string name = type->Name();
    TRef<TIEDefinedType> old;
    fDefinedTypes.TryGet(name, old);
    if (old == type) return true;
    // The owner is set before the duplicate check, so a type refused by dcIgnore or dcError has
    // this engine as owner too.
    type->SetOwner(this);
    if (old) {
        switch (fDuplicateConstructs) {
        case TDuplicateConstructs::dcIgnore: return false;
        case TDuplicateConstructs::dcError:
            throw EIEException(Format("Defined Type Name already exists: \"%s\"", name));
        case TDuplicateConstructs::dcOverwrite: break;
        }
    }
    // Before dependents are re-read: their defaults may name automatic terms.
    ConfigureFuzzyType(*type);
    if (old) {
        if (OnRemoveDefinedType) OnRemoveDefinedType(*this, old);
        // Templates whose slots use the old type are re-created from their text.
        std::vector<std::string> texts;
        std::vector<std::string> names;
        // Each template is checked slot by slot against the old type object. The break records a
        // template's name once, however many of its slots use the type.
        for (const auto& entry : fTemplates)
            for (const IFactSlot& slot : entry.Value->Layout()->Slots())
                if (slot->ExtendedTypeInfo() == old) {
                    names.push_back(entry.Key);
                    break;
                }
        // The new type is filed before the templates are read again, so their texts resolve the
        // type name to it.
        fDefinedTypes.Put(name, type);
        for (const std::string& n : names) {
            // The template is looked up again and printed in its current form; a text that fails
            // to parse is skipped.
            IFactTemplate t = FindTemplate(n);
            if (t) ParseStringIgnoringErrors(t->PrintForm());
        }
    } else {
        fDefinedTypes.Put(name, type);
    }
    // Raised for both a new and a replacing type; an ignored duplicate returns before this point.
    if (OnAddDefinedType) OnAddDefinedType(*this, type);
    return true;
}

void TInferenceEngine::RemoveDefinedType(const std::string& name) {
    TRef<TIEDefinedType> old;
    // Templates whose slots use the removed type are left as they are.
    if (!fDefinedTypes.TryGet(name, old)) return;
    fDefinedTypes.Remove(name);
    if (OnRemoveDefinedType) OnRemoveDefinedType(*this, old);
}

IIEDefinedType TInferenceEngine::FindDefinedType(const std::string& name) {
    TRef<TIEDefinedType> t;
    // An absent name leaves t empty, so the caller gets a null reference.
    fDefinedTypes.TryGet(name, t);
    return t;
}

void TInferenceEngine::ParseStringIgnoringErrors(const std::string& text) {
    try {
        // Any std::exception from parsing is swallowed; the caller cannot tell whether the text
        // was read.
        ParseString(text);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- fact sets

// Drops the lines of every fact set that name a template.
void TInferenceEngine::ClearFactSetEntries(const std::string& templateName) {
    for (const auto& set : fFactSets) {
        std::vector<std::string> kept;
        bool changed = false;
        for (const std::string& line : set->Facts()) {
            // The first word is found after leading whitespace and opening brackets: "(person
            // (name x))" gives "person". A line of only blanks and brackets gives an empty word.
            // The comparison is exact and case-sensitive.
            size_t b = line.find_first_not_of(" \t\r\n(");
            size_t e = b == std::string::npos ? b : line.find_first_of(" \t\r\n()", b);
            std::string first = b == std::string::npos ? std::string() : line.substr(b, e - b);
            if (first == templateName) changed = true;
            else kept.push_back(line);
        }
        // A set is rewritten only when at least one line was dropped.
        if (changed) set->SetFacts(kept);
    }
}

void TInferenceEngine::AddFactSet(const TRef<TFactSet>& set) {
    // A null set is ignored. The list holds each set once, and the set is told its engine only
    // when that engine differs.
    if (!set) return;
    if (std::find(fFactSets.begin(), fFactSets.end(), set) == fFactSets.end()) fFactSets.push_back(set);
    if (set->Engine() != this) set->SetEngine(this);
}

void TInferenceEngine::RemoveFactSet(TFactSet& set) {
    for (size_t i = 0; i < fFactSets.size(); ++i)
        if (fFactSets[i].Get() == &set) {
            // Holds the set while its entry is erased, so it is still alive for EngineFreed. The
            // set is detached only if it still names this engine. A set not in the list is
            // ignored.
            TRef<TFactSet> keep = fFactSets[i];
            fFactSets.erase(fFactSets.begin() + long(i));
            if (keep->Engine() == this) keep->EngineFreed();
            return;
        }
}

// Unlike AddFactSet, this only records the set and does not call SetEngine; a set already listed
// is not added twice.
void TInferenceEngine::FactSetAdded(TFactSet& set) {
    for (const auto& s : fFactSets)
        if (s.Get() == &set) return;
    fFactSets.push_back(TRef<TFactSet>(&set));
}

// Unlike RemoveFactSet, this only erases the entry; EngineFreed is not called.
void TInferenceEngine::FactSetRemoved(TFactSet& set) {
    for (size_t i = 0; i < fFactSets.size(); ++i)
        if (fFactSets[i].Get() == &set) {
            fFactSets.erase(fFactSets.begin() + long(i));
            return;
        }
}

}  // namespace ie

// Fuzzy variables: a universe of discourse and the named sets (terms) over
// it. TCustomFuzzyVariable holds what both families share; TFuzzyVariable is
// the component family's variable (an item of a TFuzzyLogic component) and
// TIFuzzyVariable (IFuzzy.h) the reference-counted one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzy/FuzzySet.h"

namespace ie {

class TCustomFuzzyVariable;
class TCustomFuzzyLogic;
class TFuzzyVariables;

// The terms of one variable, in the order they were added.
class TFuzzySets {
public:
    explicit TFuzzySets(TCustomFuzzyVariable* owner) : fOwner(owner) {}
    virtual ~TFuzzySets();
    TFuzzySets(const TFuzzySets&) = delete;
    TFuzzySets& operator=(const TFuzzySets&) = delete;

    int Count() const noexcept { return int(fItems.size()); }
    // Raises EListError "List index out of bounds (%d)".
    TFuzzySet* Item(int index) const;
    TFuzzySet* operator[](int index) const { return Item(index); }
    // The first term of that name (case-sensitive), or nullptr.
    TFuzzySet* Find(std::string_view name) const;
    int IndexOfName(std::string_view name) const;
    int IndexOf(const TFuzzySet* set) const;

    // Makes the set a term of the owning variable (linking it to the
    // variable) and tells the variable.
    TFuzzySet* Add(TRef<TFuzzySet> set);
    void Insert(int index, TRef<TFuzzySet> set);
    void Delete(int index);
    bool Remove(TFuzzySet* set);
    void Clear();

    std::vector<TRef<TFuzzySet>>::const_iterator begin() const { return fItems.begin(); }
    std::vector<TRef<TFuzzySet>>::const_iterator end() const { return fItems.end(); }

protected:
    TCustomFuzzyVariable* fOwner;
    std::vector<TRef<TFuzzySet>> fItems;
};

class TCustomFuzzyVariable {
public:
    TCustomFuzzyVariable();
    virtual ~TCustomFuzzyVariable();
    TCustomFuzzyVariable(const TCustomFuzzyVariable&) = delete;
    TCustomFuzzyVariable& operator=(const TCustomFuzzyVariable&) = delete;

    const std::string& Name() const noexcept { return fName; }
    void SetName(std::string v);
    const std::string& Units() const noexcept { return fUnits; }
    void SetUnits(std::string v);
    const std::string& Comment() const noexcept { return fComment; }
    void SetComment(std::string v);
    // Setting one bound past the other moves the other to the same value.
    TFzyFloat Minimum() const noexcept { return fMinimum; }
    void SetMinimum(TFzyFloat v);
    TFzyFloat Maximum() const noexcept { return fMaximum; }
    void SetMaximum(TFzyFloat v);
    // Clamped into 0..1.
    TFzyFloat Threshold() const noexcept { return fThreshold; }
    void SetThreshold(TFzyFloat v);
    int32_t Tag() const noexcept { return fTag; }
    void SetTag(int32_t v) { fTag = v; }

    TFuzzySets& Items() noexcept { return *fItems; }
    const TFuzzySets& Items() const noexcept { return *fItems; }
    // The selected term; an index outside the terms fails with
    // "List index out of bounds (%d)" (-1 selects none).
    int ItemIndex() const noexcept { return fItemIndex; }
    void SetItemIndex(int v);

    // Configuration supplied by the family.
    virtual int NumFunctionValues() const = 0;
    virtual TDefuzzificationMethod DefuzzificationMethod() const = 0;
    // When a text parser owns the variable's texts, a term's text is its name
    // as that parser writes it.
    virtual bool HasTextParser() const = 0;
    virtual std::string ParserSetName(const TFuzzySet& set) const = 0;

    // A new set of the family's class, linked to the variable, not a term.
    TRef<TFuzzySet> CreateSet(const std::string& name = std::string());
    // A new term of that name.
    TFuzzySet* AddSet(const std::string& name);
    // A new set holding the result of an operation on terms: in the
    // component family it is added to the terms (not Defined), in the
    // reference-counted family only linked.
    virtual TRef<TFuzzySet> CreateResultSet();
    // A result set that is a copy of the given set.
    TRef<TFuzzySet> CopySet(const TFuzzySet& source);
    // The term "__Empty", added when missing.
    TFuzzySet* EmptySet();
    // Gives the variable the missing automatic terms "low", "medium" and
    // "high" over its universe.
    void AddAutoTerms();
    // Deletes the automatic terms (used before re-reading a variable).
    void DeleteAutoTerms();

    // Notifications from the terms; the families turn them into events.
    virtual void FuzzySetAdded(TFuzzySet* set) {}
    virtual void FuzzySetDeleted(TFuzzySet* set) {}
    virtual void FuzzySetChanged(TFuzzySet* set) {}
    virtual void VariableChanged() {}

protected:
    // A new, unlinked set of the family's class.
    virtual TRef<TFuzzySet> NewFuzzySet() const = 0;
    // Unlinks every set still pointing to the variable (also called by
    // subclasses' destructors before their own parts go).
    void UnlinkAll();

private:
    friend class TFuzzySet;

    std::string fName, fUnits, fComment;
    TFzyFloat fMinimum = 0;
    TFzyFloat fMaximum = 100;
    TFzyFloat fThreshold = 0;
    int32_t fTag = 0;
    int fItemIndex = -1;
    std::unique_ptr<TFuzzySets> fItems;
    TFuzzySet* fFirstLinked = nullptr;

protected:
    // For families with a typed terms collection.
    void ReplaceItems(std::unique_ptr<TFuzzySets> items) { fItems = std::move(items); }
};

// The component family's variable: an item of TFuzzyVariables.
class TFuzzyVariable : public TCustomFuzzyVariable {
public:
    explicit TFuzzyVariable(TFuzzyVariables* collection = nullptr) : fCollection(collection) {}
    ~TFuzzyVariable() override;

    TFuzzyVariables* Collection() const noexcept { return fCollection; }
    TCustomFuzzyLogic* FuzzyLogic() const noexcept;

    int NumFunctionValues() const override;
    TDefuzzificationMethod DefuzzificationMethod() const override;
    bool HasTextParser() const override;
    std::string ParserSetName(const TFuzzySet& set) const override;
    // Results are filed among the terms (not Defined).
    TRef<TFuzzySet> CreateResultSet() override;

    void FuzzySetAdded(TFuzzySet* set) override;
    void FuzzySetDeleted(TFuzzySet* set) override;
    void FuzzySetChanged(TFuzzySet* set) override;
    void VariableChanged() override;

protected:
    TRef<TFuzzySet> NewFuzzySet() const override;

private:
    friend class TFuzzyVariables;
    TFuzzyVariables* fCollection;
};

// The variables of one component, in the order they were added.
class TFuzzyVariables {
public:
    explicit TFuzzyVariables(TCustomFuzzyLogic* owner) : fOwner(owner) {}
    ~TFuzzyVariables();
    TFuzzyVariables(const TFuzzyVariables&) = delete;
    TFuzzyVariables& operator=(const TFuzzyVariables&) = delete;

    TCustomFuzzyLogic* Owner() const noexcept { return fOwner; }
    int Count() const noexcept { return int(fItems.size()); }
    TFuzzyVariable* Item(int index) const;
    TFuzzyVariable* operator[](int index) const { return Item(index); }
    TFuzzyVariable* Find(std::string_view name) const;
    int IndexOf(const TFuzzyVariable* v) const;

    // A new variable; with the component's AutoTerms it receives the
    // automatic terms.
    TFuzzyVariable* Add();
    // Takes a variable out of the collection (the caller owns it then).
    std::unique_ptr<TFuzzyVariable> Extract(TFuzzyVariable* v);
    // Puts a variable (back) at the end; with AutoTerms it receives the
    // automatic terms it lacks.
    TFuzzyVariable* Insert(std::unique_ptr<TFuzzyVariable> v);
    void Delete(int index);
    void Clear();

    void BeginUpdate() noexcept { ++fUpdateCount; }
    void EndUpdate() noexcept { if (fUpdateCount > 0) --fUpdateCount; }
    int UpdateCount() const noexcept { return fUpdateCount; }

    std::vector<std::unique_ptr<TFuzzyVariable>>::const_iterator begin() const { return fItems.begin(); }
    std::vector<std::unique_ptr<TFuzzyVariable>>::const_iterator end() const { return fItems.end(); }

private:
    TCustomFuzzyLogic* fOwner;
    std::vector<std::unique_ptr<TFuzzyVariable>> fItems;
    int fUpdateCount = 0;
};

}  // namespace ie

// Owned collections: the collection creates, owns and destroys its items;
// items carry a display name and may keep symmetric links to other items.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collections/Object.h"
#include "collections/StringList.h"

namespace ie {

class TGCollection;

class TGCollectionItem : public TObject {
public:
    // Joins the collection (appended) when one is given.
    explicit TGCollectionItem(TGCollection* collection = nullptr);
    TGCollectionItem(const TGCollectionItem&) = delete;
    TGCollectionItem& operator=(const TGCollectionItem&) = delete;
    // Unlinks every linked item and leaves the collection.
    ~TGCollectionItem() override;
    std::string ClassName() const override { return "TGCollectionItem"; }

    // The name shown for the item; its class name until one is set.
    virtual std::string DisplayName() const { return fDisplayName.empty() ? ClassName() : fDisplayName; }
    void SetDisplayName(std::string name) { fDisplayName = std::move(name); }
    TGCollection* Collection() const noexcept { return fCollection; }
    // Position in the collection; -1 when in none.
    int Index() const;

    // Records the link in both items (no duplicates).
    void Link(TGCollectionItem* other);
    // Removes the link from both items.
    void Unlink(TGCollectionItem* other);
    int LinkCount() const noexcept { return fLinks ? int(fLinks->size()) : 0; }
    TGCollectionItem* Links(int index) const { return (*fLinks).at(size_t(index)); }
    // The link list exists only while the item has links.
    bool HasLinkList() const noexcept { return fLinks != nullptr; }

private:
    friend class TGCollection;
    void AddLink(TGCollectionItem* other);
    void DropLink(TGCollectionItem* other);

    TGCollection* fCollection = nullptr;
    std::string fDisplayName;
    std::unique_ptr<std::vector<TGCollectionItem*>> fLinks;
};

class TGCollection : public TObject {
public:
    TGCollection() = default;
    TGCollection(const TGCollection&) = delete;
    TGCollection& operator=(const TGCollection&) = delete;
    ~TGCollection() override { Clear(); }
    std::string ClassName() const override { return "TGCollection"; }

    int Count() const noexcept { return int(fItems.size()); }
    // "List index out of bounds (%d)" (EListError) outside 0 .. Count-1.
    TGCollectionItem* Items(int index) const;
    // Creates an item (of the class CreateItem chooses) and appends it.
    TGCollectionItem* Add();
    // Destroys the item at index.
    void Delete(int index) { delete Items(index); }
    void Clear();
    int IndexOf(const TGCollectionItem* item) const;
    // Exact, case-sensitive comparison of display names; -1 when absent.
    int IndexOfName(std::string_view name) const;
    // Clears the list and adds each display name with its item, inside the list's update.
    template <class List>
    void AssignToStrings(List& list) const {
        list.BeginUpdate();
        list.Clear();
        for (TGCollectionItem* item : fItems) list.AddObject(item->DisplayName(), item);
        list.EndUpdate();
    }

protected:
    virtual TGCollectionItem* CreateItem() { return new TGCollectionItem(); }

private:
    friend class TGCollectionItem;
    void Attach(TGCollectionItem* item);
    void Detach(TGCollectionItem* item);
    std::vector<TGCollectionItem*> fItems;  // owned
};

}  // namespace ie

// Owned collections and item links.
#include "collections/Collection.h"

#include <algorithm>

namespace ie {

TGCollectionItem::TGCollectionItem(TGCollection* collection) {
    if (collection) collection->Attach(this);
}

// The loop ends because DropLink frees the link list once it empties, and each Unlink also removes
// this item from the other item's list, so no linked item is left pointing here once this item is
// destroyed.
TGCollectionItem::~TGCollectionItem() {
    while (fLinks) Unlink(fLinks->back());
    if (fCollection) fCollection->Detach(this);
}

int TGCollectionItem::Index() const { return fCollection ? fCollection->IndexOf(this) : -1; }

void TGCollectionItem::AddLink(TGCollectionItem* other) {
    if (!fLinks) fLinks = std::make_unique<std::vector<TGCollectionItem*>>();
    // Linking the same item twice keeps one entry, so Link is idempotent and one Unlink removes
    // the link entirely.
    if (std::find(fLinks->begin(), fLinks->end(), other) == fLinks->end()) fLinks->push_back(other);
}

void TGCollectionItem::DropLink(TGCollectionItem* other) {
    if (!fLinks) return;
    auto it = std::find(fLinks->begin(), fLinks->end(), other);
    if (it != fLinks->end()) fLinks->erase(it);
    // Freeing the empty list makes HasLinkList false and lets the destructor's while loop stop.
    if (fLinks->empty()) fLinks.reset();
}

void TGCollectionItem::Link(TGCollectionItem* other) {
    if (!other) return;
    AddLink(other);
    other->AddLink(this);
}

void TGCollectionItem::Unlink(TGCollectionItem* other) {
    if (!other) return;
    DropLink(other);
    other->DropLink(this);
}

TGCollectionItem* TGCollection::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return fItems[size_t(index)];
}

// CreateItem builds the item with no collection, so Attach is what appends it and sets its back
// pointer.
TGCollectionItem* TGCollection::Add() {
    TGCollectionItem* item = CreateItem();
    Attach(item);
    return item;
}

// Each delete runs the item's destructor, which detaches it and pops it from fItems; that
// shrinking is what ends the loop.
void TGCollection::Clear() {
    while (!fItems.empty()) delete fItems.back();
}

int TGCollection::IndexOf(const TGCollectionItem* item) const {
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int(it - fItems.begin());
}

int TGCollection::IndexOfName(std::string_view name) const {
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i]->DisplayName() == name) return int(i);
    return -1;
}

void TGCollection::Attach(TGCollectionItem* item) {
    // Attaching to its own collection again is ignored so the item is never listed twice; an item
    // in another collection is moved, not shared.
    if (item->fCollection == this) return;
    if (item->fCollection) item->fCollection->Detach(item);
    item->fCollection = this;
    fItems.push_back(item);
}

void TGCollection::Detach(TGCollectionItem* item) {
    auto it = std::find(fItems.begin(), fItems.end(), item);
    if (it != fItems.end()) fItems.erase(it);
    item->fCollection = nullptr;
}

}  // namespace ie

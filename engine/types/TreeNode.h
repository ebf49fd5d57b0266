// A plain tree model: captioned nodes with children and a data pointer.
// Engine objects describe themselves into it (a defined type's description
// tree, the network view); the windows map it onto their tree widgets.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ie {

class TTreeNode {
public:
    explicit TTreeNode(std::string text = std::string(), const void* data = nullptr)
        : Text(std::move(text)), Data(data) {}

    std::string Text;
    // The object the node stands for; not owned, may be null.
    const void* Data = nullptr;

    TTreeNode& AddChild(std::string text, const void* data = nullptr) {
        fChildren.push_back(std::make_unique<TTreeNode>(std::move(text), data));
        return *fChildren.back();
    }
    int Count() const noexcept { return int(fChildren.size()); }
    TTreeNode& Item(int index) const { return *fChildren.at(size_t(index)); }
    void Clear() { fChildren.clear(); }

private:
    std::vector<std::unique_ptr<TTreeNode>> fChildren;
};

// The root level of a tree; updates nest like the component library's.
class TTreeNodes {
public:
    TTreeNode& Add(std::string text, const void* data = nullptr) {
        fRoots.push_back(std::make_unique<TTreeNode>(std::move(text), data));
        return *fRoots.back();
    }
    int Count() const noexcept { return int(fRoots.size()); }
    TTreeNode& Item(int index) const { return *fRoots.at(size_t(index)); }
    void Clear() { fRoots.clear(); }
    void BeginUpdate() noexcept { ++fUpdateCount; }
    void EndUpdate() noexcept { if (fUpdateCount > 0) --fUpdateCount; }
    int UpdateCount() const noexcept { return fUpdateCount; }

private:
    std::vector<std::unique_ptr<TTreeNode>> fRoots;
    int fUpdateCount = 0;
};

}  // namespace ie

// A drop-down choice box as the model's fill procedures see it: items with a
// text and a data number, and a selected index (-1 for none).
#pragma once

#include <string>

namespace zelt {

class ChoiceListView {
public:
    virtual ~ChoiceListView() = default;
    virtual int ListCount() const = 0;
    virtual int ListIndex() const = 0;
    // Selects the item; only called with an index of an existing item.
    virtual void SetListIndex(int index) = 0;
    virtual int ItemData(int index) const = 0;
    virtual void Clear() = 0;
    // Inserts an item at the index (0..ListCount()), moving later items down.
    virtual void InsertItem(int index, const std::string& text, int data) = 0;
};

} // namespace zelt

namespace zelt {

// A drop-down list of texts as the model's list procedures see it: entries
// in order and a selected index (-1 for none). Selecting an entry, or the
// list changing its selection itself, raises the list's selection event.
class TextListView {
public:
    virtual ~TextListView() = default;
    virtual int ListCount() const = 0;
    virtual int ListIndex() const = 0;
    // Selects the entry (-1: none); only called with -1 or an existing entry.
    virtual void SetListIndex(int index) = 0;
    virtual std::string ItemText(int index) const = 0;
    virtual void AddItem(const std::string& text) = 0;
    virtual void RemoveItem(int index) = 0;
};

} // namespace zelt

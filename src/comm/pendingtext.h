// Text waiting for the line, first in first out. Appending costs what is
// appended and taking from the front what is taken, however much waits: a
// line that stops draining while small sends keep coming must not turn each
// send into a copy of everything held.
#pragma once

#include <string>
#include <string_view>

namespace zelt {

class PendingText {
public:
    PendingText() = default;
    PendingText& operator=(std::string_view text)
    {
        buffer_.assign(text);
        start_ = 0;
        return *this;
    }

    std::string_view View() const { return std::string_view(buffer_).substr(start_); }
    size_t size() const { return buffer_.size() - start_; }
    bool empty() const { return size() == 0; }
    char back() const { return buffer_.back(); }
    explicit operator std::string() const { return std::string(View()); }
    friend bool operator==(const PendingText& a, std::string_view b) { return a.View() == b; }

    void clear()
    {
        buffer_.clear();
        start_ = 0;
    }
    void Append(std::string_view text) { buffer_.append(text); }
    // Drops the first `count` characters (at most all of them). The taken
    // front is given back only once it is the larger part of the buffer, so
    // each character is moved at most once more on average.
    void DropFront(size_t count)
    {
        start_ += count < size() ? count : size();
        if (start_ == buffer_.size()) {
            clear();
        } else if (start_ > buffer_.size() / 2) {
            buffer_.erase(0, start_);
            start_ = 0;
        }
    }
    // Keeps the first `count` characters (at most all of them), drops the rest.
    void KeepFront(size_t count)
    {
        if (count < size()) buffer_.resize(start_ + count);
        if (empty()) clear();
    }
    // The whole text; empty afterwards.
    std::string Take()
    {
        std::string text = start_ == 0 ? std::move(buffer_) : std::string(View());
        clear();
        return text;
    }

private:
    std::string buffer_;
    size_t start_ = 0; // characters at the front already taken
};

} // namespace zelt

// TSheetLines: a sheet's text lines in one buffer.
//
// The lines lie one after another in a single string, with the end offset of each kept beside
// it, so that adding a line costs no allocation of its own once the buffer has grown to a
// sheet's size; clear() keeps both buffers for the next sheet. Lines are read as string views,
// which stay valid until the next push_back (the buffer may move).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class TSheetLines {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const TSheetLines* lines, size_t i) : lines_(lines), i_(i) {}
    std::string_view operator*() const { return (*lines_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const TSheetLines* lines_ = nullptr;
    size_t i_ = 0;
  };

  TSheetLines() = default;
  explicit TSheetLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) push_back(line);
  }

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }
  std::string_view front() const { return (*this)[0]; }
  std::string_view back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(std::string_view line) {
    text_.append(line);
    ends_.push_back(uint32_t(text_.size()));
  }
  void pop_back() {
    ends_.pop_back();
    text_.resize(ends_.empty() ? 0 : ends_.back());
  }
  // Keeps the first n lines (nothing when there are no more than n).
  void truncate(size_t n) {
    if (n >= size()) return;
    ends_.resize(n);
    text_.resize(n == 0 ? 0 : ends_.back());
  }
  // No lines; the buffers keep their room.
  void clear() {
    text_.clear();
    ends_.clear();
  }
  void swap(TSheetLines& other) noexcept {
    text_.swap(other.text_);
    ends_.swap(other.ends_);
  }
  // Frees the buffers.
  void release() {
    std::string().swap(text_);
    std::vector<uint32_t>().swap(ends_);
  }

  // The lines as strings of their own.
  std::vector<std::string> Strings() const {
    std::vector<std::string> strings;
    strings.reserve(size());
    for (std::string_view line : *this) strings.emplace_back(line);
    return strings;
  }

  bool operator==(const TSheetLines& other) const { return ends_ == other.ends_ && text_ == other.text_; }

 private:
  std::string text_;             // the lines, one after another
  std::vector<uint32_t> ends_;   // offset in text_ just past each line
};

}  // namespace korva

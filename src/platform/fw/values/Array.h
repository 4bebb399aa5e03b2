/*
 * Wraps a std::vector with signed 64-bit indices, so a negative index is caught before it is cast
 * to size_t. Element access and Remove share Check, while Insert makes its own test because it
 * also accepts the position just past the end. Iterators and vec() reach the vector directly,
 * without these checks. As with the vector itself, changing the size can invalidate references and
 * iterators.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/fw/values/Exceptions.h"

namespace fw {

// The framework's growable array: 0-based, Ubound() is the last index (-1 when empty),
// and every index is checked (OutOfBoundsException) instead of reading past the end.
template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> init) : v_(init) {}
    explicit Array(std::vector<T> v) : v_(std::move(v)) {}

    // The cast comes before the subtraction so that an empty array gives -1 instead of wrapping
    // round as an unsigned value.
    int64_t Ubound() const { return static_cast<int64_t>(v_.size()) - 1; }
    int64_t Count() const { return static_cast<int64_t>(v_.size()); }
    bool Empty() const { return v_.empty(); }

    T& operator[](int64_t i)
    {
        Check(i);
        return v_[static_cast<size_t>(i)];
    }
    const T& operator[](int64_t i) const
    {
        Check(i);
        return v_[static_cast<size_t>(i)];
    }

    void Append(T value) { v_.push_back(std::move(value)); }
    void Insert(int64_t index, T value)
    {
        // An index equal to Count() appends: with 3 elements, 0 to 3 are accepted and 4 throws.
        if (index < 0 || index > Count()) throw OutOfBoundsException();
        v_.insert(v_.begin() + index, std::move(value));
    }
    void Remove(int64_t index)
    {
        Check(index);
        // Later elements move down by one, so a loop that removes while counting upwards must not
        // advance after a removal.
        v_.erase(v_.begin() + index);
    }
    T Pop()
    {
        if (v_.empty()) throw OutOfBoundsException();
        // The value is moved out first because pop_back destroys the slot.
        T last = std::move(v_.back());
        v_.pop_back();
        return last;
    }
    // Resize so that the last index is `ubound` (-1 empties the array).
    void Redim(int64_t ubound) { v_.resize(static_cast<size_t>(std::max<int64_t>(ubound + 1, 0))); }
    void Clear() { v_.clear(); }

    int64_t IndexOf(const T& value, int64_t start = 0) const
    {
        // A negative start counts as 0, and one past the end finds nothing. In {5, 7, 5},
        // IndexOf(5, 1) gives 2.
        for (int64_t i = std::max<int64_t>(start, 0); i < Count(); ++i)
            if (v_[static_cast<size_t>(i)] == value) return i;
        return -1;
    }

    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }
    std::vector<T>& vec() { return v_; }
    const std::vector<T>& vec() const { return v_; }

    friend bool operator==(const Array& a, const Array& b) { return a.v_ == b.v_; }

private:
    void Check(int64_t i) const
    {
        // An empty array rejects every index, 0 included, since Count() is then 0.
        if (i < 0 || i >= Count()) throw OutOfBoundsException();
    }
    std::vector<T> v_;
};

}   // namespace fw

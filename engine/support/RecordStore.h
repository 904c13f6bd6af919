#pragma once
// Storage for the small bookkeeping records of the per-frame walks (the
// scheduler's update entries, the action manager's per-target records):
//
//   RecordPool<T>        makes and frees records of one type in blocks of
//                        64 side by side, so records made one after another
//                        are walked in memory order; freed slots are reused
//                        first. Records keep their address until freed. A
//                        free slot holds the free list's link: under
//                        AddressSanitizer it is poisoned (Poison.h), so a
//                        use of a record after its free is reported there
//                        instead of bending the list into other memory.
//   InlineArray<T, N>    a growable array of trivially copyable values whose
//                        first N live inside the owner, so a walk over a
//                        record and its few values reads one run of memory
//
// Neither is thread-safe; each belongs to one owner on one thread.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/support/Poison.h"

namespace engine {

template <class T>
class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    // Every record must have been freed by then. The blocks go back to the
    // heap whole, unpoisoned.
    ~RecordPool() {
        for (auto& block : blocks_) unpoisonBytes(block.get(), kBlock * sizeof(Slot));
    }

    template <class... Args>
    T* make(Args&&... args) {
        if (!free_) grow();
        Slot* slot = free_;
        unpoisonBytes(slot, sizeof(Slot));
        free_ = slot->next;
        return new (slot->bytes) T(std::forward<Args>(args)...);
    }

    void free(T* record) {
        record->~T();
        Slot* slot = reinterpret_cast<Slot*>(record);
        slot->next = free_;
        free_ = slot;
        poisonBytes(slot, sizeof(Slot));
    }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static constexpr size_t kBlock = 64;

    // A new block's slots go on the free list in address order.
    void grow() {
        blocks_.push_back(std::make_unique<Slot[]>(kBlock));
        Slot* block = blocks_.back().get();
        for (size_t i = kBlock; i-- > 0;) {
            block[i].next = free_;
            free_ = &block[i];
        }
        poisonBytes(block, kBlock * sizeof(Slot));
    }

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    Slot* free_ = nullptr;
};

template <class T, size_t N>
class InlineArray {
    static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

public:
    InlineArray() = default;
    InlineArray(const InlineArray&) = delete;
    InlineArray& operator=(const InlineArray&) = delete;
    ~InlineArray() {
        if (data_ != inline_) ::operator delete(data_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& back() { return data_[size_ - 1]; }

    // May move the values (when the inline room or the heap block is full).
    void push_back(const T& value) {
        if (size_ == capacity_) reserve(capacity_ * 2u);
        std::memcpy(static_cast<void*>(data_ + size_), &value, sizeof(T));
        ++size_;
    }
    // Later values move down one place.
    void erase(size_t i) {
        std::memmove(static_cast<void*>(data_ + i), data_ + i + 1, (size_t{size_} - i - 1) * sizeof(T));
        --size_;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }

private:
    void reserve(uint32_t capacity) {
        T* bigger = static_cast<T*>(::operator new (size_t{capacity} * sizeof(T)));
        std::memcpy(static_cast<void*>(bigger), data_, size_t{size_} * sizeof(T));
        if (data_ != inline_) ::operator delete(data_);
        data_ = bigger;
        capacity_ = capacity;
    }

    // 32-bit counts keep the header at 16 bytes, so an owner's record with
    // its inline values fits fewer cache lines.
    T* data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
    T inline_[N];
};

}  // namespace engine

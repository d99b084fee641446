// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// The nodes one search has already entered, so that a node reached twice (shared below two
// parents, or below itself) is entered once and a cycle ends the walk instead of looping.
//
// Addresses are kept as bits in one 64-byte bitmap per 4 KiB of address space (a bit for every
// 8 bytes, the least distance between two objects with a virtual table); bitmaps are found by
// a hash of the page. Nodes made one after another sit close together, so consecutive marks
// mostly land in the bitmap of the mark before, which is kept at hand: a mark costs a few
// instructions instead of a cache miss in a table with one entry per node.
class VELMVisitedNodes {
public:
    enum Outcome { kNew, kSeen, kOutOfMemory };

    // Marks object; kNew the first time, kSeen afterwards. kOutOfMemory, with nothing marked,
    // when a new bitmap cannot be had.
    Outcome Mark(const void* object) {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(object);
        const std::uintptr_t page = address >> kPageShift;
        std::uint64_t* bitmap = (page == m_lastPage && m_lastBitmap) ? m_lastBitmap : Find(page);
        if (!bitmap) {
            return kOutOfMemory;
        }
        m_lastPage = page;
        m_lastBitmap = bitmap;
        const unsigned bit = static_cast<unsigned>((address >> kSlotShift) & (kSlotsPerPage - 1));
        std::uint64_t& word = bitmap[bit >> 6];
        const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
        if (word & mask) {
            return kSeen;
        }
        word |= mask;
        return kNew;
    }

private:
    static constexpr unsigned kPageShift = 12;
    static constexpr unsigned kSlotShift = 3;
    static constexpr unsigned kSlotsPerPage = 1u << (kPageShift - kSlotShift);
    static constexpr unsigned kWordsPerPage = kSlotsPerPage / 64;

    struct Entry {
        std::uintptr_t page; // page + 1; 0 marks a free entry
        std::uint64_t bits[kWordsPerPage];
    };

    // Neighbouring pages of a run of kRunPages take neighbouring entries, so that a walk over
    // nodes made one after another reads the table front to back (which the processor
    // foresees) instead of at a random entry for every page; the runs themselves are spread
    // by a multiplicative hash.
    static constexpr unsigned kRunShift = 3;
    static constexpr std::uintptr_t kRunPages = std::uintptr_t(1) << kRunShift;

    static std::size_t Hash(std::uintptr_t page) {
        const std::uintptr_t run = page >> kRunShift;
        return (static_cast<std::size_t>((run * 0x9E3779B97F4A7C15ull) >> 32) << kRunShift) |
               static_cast<std::size_t>(page & (kRunPages - 1));
    }

    // The bitmap of page, a cleared one added when the page is new; null when memory runs out.
    std::uint64_t* Find(std::uintptr_t page) {
        if (m_used * 2 >= m_capacity && !Grow()) {
            return nullptr;
        }
        return Slot(m_entries.get(), m_capacity, page)->bits;
    }

    // The entry of page in table, taken from the free ones when the page has none yet.
    Entry* Slot(Entry* table, std::size_t capacity, std::uintptr_t page) {
        const std::uintptr_t key = page + 1;
        std::size_t i = Hash(page) & (capacity - 1);
        while (table[i].page != 0 && table[i].page != key) {
            i = (i + 1) & (capacity - 1);
        }
        if (table[i].page == 0) {
            table[i].page = key;
            if (table == m_entries.get()) {
                ++m_used;
            }
        }
        return &table[i];
    }

    bool Grow() {
        const std::size_t capacity = m_capacity ? m_capacity * 2 : 64;
        std::unique_ptr<Entry[]> grown(new (std::nothrow) Entry[capacity]());
        if (!grown) {
            return false;
        }
        for (std::size_t i = 0; i < m_capacity; ++i) {
            const Entry& old = m_entries[i];
            if (old.page != 0) {
                Entry* moved = Slot(grown.get(), capacity, old.page - 1);
                std::memcpy(moved->bits, old.bits, sizeof old.bits);
            }
        }
        m_entries.swap(grown);
        m_capacity = capacity;
        m_lastBitmap = nullptr; // it pointed into the old table
        return true;
    }

    std::unique_ptr<Entry[]> m_entries;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::uintptr_t m_lastPage = 0;
    std::uint64_t* m_lastBitmap = nullptr;
};

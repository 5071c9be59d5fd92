#pragma once
// An open-addressing index over a collection's element vector: slots hold positions in that
// vector, so the elements keep their insertion order and the index finds them by hash.

#include <standin/cf/base.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace standin::cf {

class HashIndex {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    // The position whose element `matches`, among those filed under `hash`; kNone when absent.
    template <class Matches>
    std::size_t Find(CFHashCode hash, Matches matches) const
    {
        if (slots_.empty())
            return kNone;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Spread(hash) & mask;; i = (i + 1) & mask) {
            const std::size_t position = slots_[i];
            if (position == kNone)
                return kNone;
            if (matches(position))
                return position;
        }
    }

    // Files a new last element; `hash_at(position)` gives the hash of any element already filed.
    template <class HashAt>
    void Add(CFHashCode hash, std::size_t position, HashAt hash_at)
    {
        if ((position + 1) * 4 > slots_.size() * 3)
            Rebuild(position, hash_at, (position + 1) * 2);
        Place(hash, position);
    }

    // Refiles the first `count` elements, after a removal moved positions.
    template <class HashAt>
    void Rebuild(std::size_t count, HashAt hash_at, std::size_t capacity = 0)
    {
        std::size_t size = 8;
        while (size * 3 < (capacity > count ? capacity : count) * 4)
            size *= 2;
        slots_.assign(size, kNone);
        for (std::size_t position = 0; position < count; ++position)
            Place(hash_at(position), position);
    }

    void Clear() { slots_.clear(); }

private:
    static std::size_t Spread(CFHashCode hash)
    {
        // Callers' hashes may differ only in their high or low bits.
        std::uint64_t x = hash;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return std::size_t(x);
    }

    void Place(CFHashCode hash, std::size_t position)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Spread(hash) & mask;
        while (slots_[i] != kNone)
            i = (i + 1) & mask;
        slots_[i] = position;
    }

    std::vector<std::size_t> slots_;
};

}

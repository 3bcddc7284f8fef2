// Asks the processor to bring memory into its cache ahead of its use: for
// loops over many devices, whose state has left the cache since their last
// turn, so that waiting for it overlaps with other work.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor {

inline void Prefetch(const void *at, std::size_t bytes)
{
    constexpr std::uintptr_t Line = 64;
    const auto first = reinterpret_cast<std::uintptr_t>(at);
    for (std::uintptr_t line = first & ~(Line - 1); line < first + bytes; line += Line)
        __builtin_prefetch(reinterpret_cast<const void *>(line));
}

// The bytes from `first` up to `end`: an object's leading members, up to the
// first of those left out.
inline void Prefetch(const void *first, const void *end)
{
    Prefetch(first, static_cast<std::size_t>(static_cast<const char *>(end) -
                                             static_cast<const char *>(first)));
}

} // namespace vantor

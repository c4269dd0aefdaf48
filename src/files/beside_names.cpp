#include "files/beside_names.hpp"

#include <cstdint>

namespace zarbet {

namespace {

// FNV-1a (Fowler, Noll and Vo), 32 bits: a short mark of the whole name.
std::uint32_t name_hash(std::string_view name) noexcept
{
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

constexpr std::size_t hash_digits = 8;

}  // namespace

std::string name_beside(std::string_view name, std::string_view suffix)
{
    std::string out;
    if (name.size() + suffix.size() <= longest_file_name) {
        out.reserve(name.size() + suffix.size());
        out.append(name).append(suffix);
        return out;
    }
    const std::size_t mark = 1 + hash_digits;  // '~' and the hash
    std::size_t keep =
        longest_file_name > suffix.size() + mark ? longest_file_name - suffix.size() - mark : 0;
    // Not inside a character: a UTF-8 continuation byte is 10xxxxxx.
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0u) == 0x80u) {
        --keep;
    }
    out.reserve(keep + mark + suffix.size());
    out.append(name.substr(0, keep)).push_back('~');
    static constexpr char digits[] = "0123456789abcdef";
    const std::uint32_t h = name_hash(name);
    for (std::size_t i = 0; i < hash_digits; ++i) {
        out.push_back(digits[(h >> (4 * (hash_digits - 1 - i))) & 0xFu]);
    }
    out.append(suffix);
    return out;
}

std::string temporary_stem(std::string_view name)
{
    // The stem does not depend on the digits: the suffix has one length.
    constexpr std::string_view placeholder = ".tmp-00000000";
    static_assert(placeholder.size() == temporary_tag.size() + temporary_digits);
    std::string stem = name_beside(name, placeholder);
    stem.resize(stem.size() - temporary_digits);
    return stem;
}

}  // namespace zarbet

// A strict checker of the report page's markup: every element closed in
// order (or written self-closed), attribute values quoted, no raw '<' or
// stray '&' in text, entities among the few the page writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarbet_test {

// Walks a page once from left to right and stops at the first break of its markup rules, which it
// returns as a reason. Open elements are kept on a stack, so a closing tag must match the last one
// opened, and a flag suspends the text rules inside a style sheet. A default page_problem means
// success. A separate helper counts the occurrences of a text for the tests.
struct page_problem {
    bool ok = true;
    std::string what;
};

inline bool known_entity(std::string_view s)
{
    // Only the start of s is compared, so callers pass everything from the '&' on.
    for (const std::string_view e :
         {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&middot;", "&deg;"}) {
        if (s.substr(0, e.size()) == e) return true;
    }
    return false;
}

// Elements of the page that HTML never closes: only these may stay open,
// and the page writes them self-closed anyway.
inline page_problem check_page(std::string_view page)
{
    std::vector<std::string> open;
    const auto fail = [&](std::size_t at, const std::string& why) {
        return page_problem{false, why + " at byte " + std::to_string(at)};
    };
    std::size_t i = 0;
    if (page.substr(0, 15) != "<!DOCTYPE html>") return fail(0, "no doctype");
    i = 15;
    bool in_style = false;
    while (i < page.size()) {
        const char c = page[i];
        if (c == '&') {
            if (!in_style && !known_entity(page.substr(i))) return fail(i, "stray '&'");
            ++i;
            continue;
        }
        // Tags are skipped whole further down, so a '>' met here stands in text. A style sheet may
        // use it as a selector.
        if (c == '>' && !in_style) return fail(i, "raw '>' in text");
        if (c != '<') {
            ++i;
            continue;
        }
        // The tag ends at the first '>', even one inside a quoted value; that value then lacks its
        // closing quote and is reported as an unterminated attribute.
        const std::size_t end = page.find('>', i);
        if (end == std::string_view::npos) return fail(i, "unterminated tag");
        std::string_view tag = page.substr(i + 1, end - i - 1);
        // The sheet must hold no '<' before its own closing tag, which is what ends in_style.
        if (in_style && tag != "/style") return fail(i, "'<' inside the style sheet");
        if (tag.empty()) return fail(i, "empty tag");
        if (tag.front() == '/') {
            const std::string name(tag.substr(1));
            if (open.empty() || open.back() != name) {
                return fail(i,
                            "</" + name + "> closes " + (open.empty() ? "nothing" : open.back()));
            }
            open.pop_back();
            in_style = false;
        } else {
            const bool self_closed = tag.back() == '/';
            if (self_closed) tag.remove_suffix(1);
            // Without a space name_end is npos, and substr then takes the whole tag as the name.
            const std::size_t name_end = tag.find(' ');
            const std::string name(tag.substr(0, name_end));
            for (const char n : name) {
                if (!((n >= 'a' && n <= 'z') || (n >= '0' && n <= '9'))) {
                    return fail(i, "bad element name '" + name + "'");
                }
            }
            // Attributes: name="value" pairs, values without '<' or '"'.
            std::string_view rest =
                name_end == std::string_view::npos ? std::string_view{} : tag.substr(name_end);
            while (!rest.empty()) {
                if (rest.front() == ' ') {
                    rest.remove_prefix(1);
                    continue;
                }
                const std::size_t eq = rest.find("=\"");
                if (eq == std::string_view::npos)
                    return fail(i, "attribute without a quoted value");
                const std::size_t close = rest.find('"', eq + 2);
                if (close == std::string_view::npos) return fail(i, "unterminated attribute");
                const std::string_view value = rest.substr(eq + 2, close - eq - 2);
                for (std::size_t k = 0; k < value.size(); ++k) {
                    if (value[k] == '&' && !known_entity(value.substr(k))) {
                        return fail(i, "stray '&' in an attribute");
                    }
                }
                rest.remove_prefix(close + 1);
            }
            if (!self_closed) {
                open.push_back(name);
                in_style = name == "style";
            }
        }
        i = end + 1;
    }
    // Void elements get no exception: one written without the closing slash stays on the stack and
    // fails here or at the next closing tag.
    if (!open.empty()) return page_problem{false, "unclosed <" + open.back() + ">"};
    return {};
}

// Occurrences of needle in s.
inline long long count_of(std::string_view s, std::string_view needle)
{
    long long n = 0;
    // The search resumes after each match, so overlapping ones count once. The needle must not be
    // empty, or the position would not advance.
    for (std::size_t at = s.find(needle); at != std::string_view::npos;
         at = s.find(needle, at + needle.size())) {
        ++n;
    }
    return n;
}

}  // namespace zarbet_test

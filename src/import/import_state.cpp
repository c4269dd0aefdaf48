#include "import/import_state.hpp"

#include <charconv>
#include <filesystem>

#include "common/text.hpp"
#include "import/import_stop.hpp"

namespace zarbet::import {

int station_list::of(std::size_t table, std::string_view key, const std::string& table_path)
{
    if (last_ >= 0 && table == last_table_ && key == last_key_) return last_;
    std::string k = std::to_string(table);
    k += '\n';
    k.append(key);
    const auto [it, added] = index_.try_emplace(std::move(k), static_cast<int>(all.size()));
    if (added) {
        station s;
        s.key =
            key.empty() ? std::filesystem::path(table_path).filename().string() : std::string(key);
        s.table = static_cast<int>(table);
        all.push_back(std::move(s));
    }
    last_table_ = table;
    last_key_.assign(key);
    last_ = it->second;
    return last_;
}

void stop_now(problems& found, const std::string& line)
{
    if (!found.any()) found.add(problem::table, line);
    found.stop_if_any();
    stop_import(line);  // not reached
}

void tell_now(problems& found, const std::string& line)
{
    if (!found.any()) found.add(problem::table, line, true);
    found.stop_if_any();
    cannot_tell(line);  // not reached
}

void finding(const import_context& context, table_state& table, long line, const std::string& what)
{
    if (table.shown < shown_findings) context.warnings.warn(table.layout.path, line, what);
    ++table.shown;
}

// The values written are checked against their ranges first, so that one
// always fits (the metadata reads some values from 8 characters); else the
// shortest text that reads back as the number.
std::string fitted(double v, int width, int max_decimals)
{
    char buf[64];
    for (int d = max_decimals; d >= 1; --d) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
        if (r.ec == std::errc() && r.ptr - buf <= width) return std::string(buf, r.ptr);
    }
    return shortest_text(v);
}

}  // namespace zarbet::import

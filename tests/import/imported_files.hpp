// Reading what an import wrote: the value of a metadata key and the records
// of the raw file.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace zarbet_test {

// The value of a metadata key (the first line with it).
inline std::string key_value(const std::string& mta, const std::string& key)
{
    std::istringstream in(mta);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string k, v;
        w >> k >> v;
        if (k == key) return v;
    }
    return {};
}

// The records of a raw file: its lines that begin with a digit.
inline std::vector<std::string> raw_records(const std::string& raw)
{
    std::vector<std::string> r;
    std::istringstream in(raw);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') r.push_back(line);
    }
    return r;
}

}  // namespace zarbet_test

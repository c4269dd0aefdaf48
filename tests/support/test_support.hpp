// Helpers shared by the test programs: scratch folders, whole-file reads and
// runs of the zarbet program.
#pragma once

#include <filesystem>
#include <string>

namespace zarbet_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    [[nodiscard]] const fs::path& path() const noexcept { return path_; }
    [[nodiscard]] fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string read_file(const fs::path& p);
void write_file(const fs::path& p, const std::string& content);

struct run_result {
    int status = -1;  // exit status of the program
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs zarbet in folder dir with the given argument text (already quoted).
run_result run_zarbet(const fs::path& dir, const std::string& args = "");

// Path of a file under tests/data.
fs::path data_path(const std::string& rel);

}  // namespace zarbet_test

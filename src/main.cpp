#include <string_view>

#include "driver/zarbet_run.hpp"
#include "import/import_run.hpp"

int main(int argc, char** argv)
{
    // "zarbet import ..." is the subcommand that writes a run's inputs from
    // tables; anything else is a run (a control file named "import" is
    // given as ./import).
    if (argc > 1 && std::string_view(argv[1]) == "import") {
        return zarbet::import::import_main(argc - 1, argv + 1);
    }
    return zarbet::zarbet_main(argc, argv);
}

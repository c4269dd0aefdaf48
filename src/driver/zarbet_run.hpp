// The run: its plan, its files, the positions and the end of it.
#pragma once

namespace zarbet {

// The whole run; returns the exit status. Stops arrive here as run_stop.
int zarbet_main(int argc, char** argv);

}  // namespace zarbet

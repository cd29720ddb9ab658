// ruinbox: the game's executable.
#include "app/AppOptions.h"
#include "app/MemoryPolicy.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    ruinbox::MemoryPolicy::Apply();
    const ruinbox::ParseResult parsed = ruinbox::ParseCommandLine(argc, argv);
    // Parsing alone can end the process: its exit code is returned here and no world or window is
    // created.
    if (parsed.outcome == ruinbox::ParseResult::Outcome::Exit) return parsed.exitCode;
    return ruinbox::Run(parsed.options);
}

// Writes a demo installation: `control`, the shipped tables of every subsystem, sample rows,
// the report layouts and the folders the program looks for, so a newcomer has something to
// look at.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "frame/demo.h"
#include "wiring/wiring.h"
#include "xbase/value.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkdemo <folder> [<report layouts folder>]\n");
        return 2;
    }
    try {
        tb::wiring::registerAll();
        const fs::path folder = fs::absolute(argv[1]);
        // The layouts of the source tree: build/mkdemo -> reports beside build.
        const fs::path layouts =
            argc == 3 ? fs::path(argv[2])
                      : fs::absolute(argv[0]).parent_path().parent_path() / "reports";
        tb::frame::writeDemo(folder, layouts, tb::xbase::Date::today());
        std::printf("Demo installation written to %s\n", folder.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdemo: %s\n", e.what());
        return 1;
    }
}

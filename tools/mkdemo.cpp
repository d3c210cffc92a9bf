// Writes a demo installation: `control`, the shipped tables of every subsystem, sample rows,
// the report layouts and the folders the program looks for, so a newcomer has something to
// look at.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "frame/demo.h"
#include "wiring/wiring.h"
#include "xbase/value.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kUsage =
    "usage: mkdemo <folder> [<report layouts folder>]\n"
    "Writes a demo installation into <folder>; the report layouts come from <report\n"
    "layouts folder>, by default the reports folder beside the build folder.\n";
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "mkdemo: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (argc != 2 && argc != 3) {
        std::fputs(kUsage, stderr);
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

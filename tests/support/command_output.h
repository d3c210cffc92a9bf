// What outside readers print: a shell command's standard output, and a written PDF read
// back as text with its layout kept (pdftotext -layout). Empty when nothing could be read.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace tbtest {

inline std::string commandOutput(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline std::string pdfText(const std::filesystem::path& pdf) {
    return commandOutput("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
}

}  // namespace tbtest

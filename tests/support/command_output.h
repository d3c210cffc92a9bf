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

// pages: only that many first pages (0: all).
inline std::string pdfText(const std::filesystem::path& pdf, int pages = 0) {
    const std::string first = pages > 0 ? " -l " + std::to_string(pages) : "";
    return commandOutput("pdftotext -layout" + first + " '" + pdf.string() + "' - 2>/dev/null");
}

}  // namespace tbtest

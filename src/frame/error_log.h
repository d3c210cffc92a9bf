// The application's error log: errors that no form traps are appended here, and the
// Tools menu displays, exports and purges it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tb::frame {

class ErrorLog {
  public:
    explicit ErrorLog(std::filesystem::path file);

    const std::filesystem::path& file() const { return path; }
    // One entry: a time stamp, where it happened and the message. False when the log
    // file cannot be written.
    bool add(const std::string& where, const std::string& message);
    std::vector<std::string> entries() const;
    // Copies the log to dest; false when it cannot be written.
    bool exportTo(const std::filesystem::path& dest) const;
    void purge();

  private:
    std::filesystem::path path;
};

}  // namespace tb::frame

// The single-instance lock: a file in the program folder named from the module code, the
// machine and the user, held open (and locked) until the process ends.
#pragma once

#include <filesystem>
#include <string>

#include "xbase/oslock.h"

namespace tb::frame {

// Workstation identification: machine name, " # ", user's login name.
struct Workstation {
    std::string machine;
    std::string user;
    static Workstation current();
};

// "SIGN" + "PC7 # clerk" + ".dbf"; characters that would leave the folder are replaced.
std::string lockFileName(const std::string& module, const Workstation& ws);

class InstanceLock {
  public:
    enum class Result {
        Held,            // this process holds the file now
        AlreadyRunning,  // another instance holds it
        NotCreated,      // the file could not be created; the program goes on without a lock
        NoAccess,        // the file is there but may not be opened (permission)
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the file or opens it again when it was left by an ended run.
    Result acquire(const std::filesystem::path& file);
    void release();
    bool held() const;
    // Why the last acquire could not open the file; empty when it could.
    const std::string& error() const { return why; }

  private:
    xbase::OsFile file;
    std::string why;
};

}  // namespace tb::frame

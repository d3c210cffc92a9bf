// The start program `nqxbv9_app`: everything from the environment of the run to the
// application's event loop.
#pragma once

namespace tb::frame {

// Runs the program in the current folder; returns the process exit code.
int nqxbv9_app();

// Ends the program at once, without a question (ALT+F1).
[[noreturn]] void endprg();

}  // namespace tb::frame

// libFuzzer target for a table with its compound index, read and written (built with
// -DTB_FUZZ=ON and clang).
#include <cstdlib>

#include "index_reader_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (tbfuzz::runIndexInput(data, size).violations) std::abort();
    return 0;
}

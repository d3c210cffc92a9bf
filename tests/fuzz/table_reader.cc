// libFuzzer target for the table reader (built with -DTB_FUZZ=ON and clang).
#include "table_reader_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tbfuzz::readTableInput(data, size);
    return 0;
}

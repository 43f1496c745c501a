// xfile_fuzz.cpp -- libFuzzer target: hostile bytes through the X reader and the ray search
#include "fuzz/xfile/xfile_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    XFileFuzzOne(data, size);
    return 0;
}

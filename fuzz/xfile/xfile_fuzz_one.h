// xfile_fuzz_one.h -- the X fuzzer's check of one input, shared with the regression test
#pragma once

#include <cstddef>
#include <cstdint>

void XFileFuzzOne(const uint8_t *data, size_t size); // aborts on a fault

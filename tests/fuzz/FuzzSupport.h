#pragma once
// What the harnesses share: a check that stops the run (libFuzzer keeps the input that broke
// it), and a reader of the few leading bytes some harnesses take as settings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/Types.h"

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

// The input as settings bytes followed by the data a reader gets.
class TInput {
  public:
    TInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // The next settings byte; 0 once the input is spent.
    uint8_t Setting() { return pos_ < size_ ? data_[pos_++] : 0; }
    rtl::TBytes Rest() const { return rtl::TBytes(data_ + pos_, data_ + size_); }
    const uint8_t* RestData() const { return data_ + pos_; }
    size_t RestSize() const { return size_ - pos_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz

// Short runs of bytes, copied kRunCopy bytes at once however few of them there are: the
// reformatter's writers copy tokens and separators this way, which spares a branch per copy.

#ifndef KESTROW_REFORMAT_RUNS_H_
#define KESTROW_REFORMAT_RUNS_H_

#include <cstddef>
#include <cstring>

namespace kestrow {

// What one copy takes at least: it may read and write up to this many bytes past the run.
constexpr std::size_t kRunCopy = 16;

// Copies the `length` bytes at `from` to `out` and returns the end of the run written. `from` and
// `out` must have kRunCopy bytes to spare past the run, whatever its length.
inline unsigned char* put_run(unsigned char* out, const unsigned char* from, std::size_t length) {
  std::memcpy(out, from, kRunCopy);
  if (length > kRunCopy) [[unlikely]]
    std::memcpy(out, from, length);
  return out + length;
}

}  // namespace kestrow

#endif  // KESTROW_REFORMAT_RUNS_H_

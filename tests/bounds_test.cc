// The streams' bounds, as the builds that check them see them: under AddressSanitizer a byte
// touched just past the output's room or the input's padding stops the run, wherever the stream
// lives; where checks are on, a client that hands back more than its room or keeps what it may
// not stops the program. Release builds check neither, and run none of these.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_support.h"
#include "textstream/checks.h"
#include "textstream/text_stream.h"

namespace kestrow {
namespace {

using kestrow_test::scratch_path;
using kestrow_test::write_file;

#if KESTROW_CHECKS

// The places a stream may live.
enum class Storage { kHeap, kStack, kStatic };

TextStream static_stream;

// Calls use(stream) with a stream in `storage`.
template <typename Use>
void with_stream(Storage storage, Use use) {
  switch (storage) {
    case Storage::kHeap: {
      auto stream = std::make_unique<TextStream>();
      use(stream.get());
      break;
    }
    case Storage::kStack: {
      TextStream stream;
      use(&stream);
      break;
    }
    case Storage::kStatic:
      use(&static_stream);
      break;
  }
}

// Writes a byte `past` bytes after the end of an output's room (-1: its last byte).
void write_past_room(Storage storage, const std::string& path, std::ptrdiff_t past) {
  with_stream(storage, [&](TextStream* output) {
    ASSERT_TRUE(open_for_writing(output, path.c_str()));
    unsigned char* const room = reserve_output(output);
    volatile unsigned char* end = room + (block_end(output) - room) + kOutputReserve;
    end[past] = 'x';
    close_stream(output);
  });
}

// Reads a byte `past` bytes after an input's padding (-1: its last byte), once after the first
// block is read and once after keep_and_refill() has kept a token and read the next.
void read_past_padding(Storage storage, const std::string& path, bool kept, std::ptrdiff_t past) {
  with_stream(storage, [&](TextStream* input) {
    ASSERT_TRUE(open_for_reading(input, path.c_str()));
    const unsigned char* bytes = nullptr;
    ASSERT_GT(ready_bytes(input, &bytes), 0u);
    if (kept) ASSERT_GT(keep_and_refill(input, ready_end(input) - 10), 0u);
    const volatile unsigned char* end = ready_end(input) + kInputPadding;
    static_cast<void>(end[past]);
    close_stream(input);
  });
}

class Bounds : public ::testing::TestWithParam<Storage> {};

#ifdef KESTROW_ASAN
TEST_P(Bounds, AByteWrittenPastTheOutputsRoomIsReported) {
  const std::string path = scratch_path("out");
  write_past_room(GetParam(), path, -1);
  EXPECT_DEATH(write_past_room(GetParam(), path, 0), "AddressSanitizer");
}

TEST_P(Bounds, AByteReadPastTheInputsPaddingIsReported) {
  const std::string path = scratch_path("in");
  write_file(path, std::string(1500, 'a'));
  for (const bool kept : {false, true}) {
    read_past_padding(GetParam(), path, kept, -1);
    EXPECT_DEATH(read_past_padding(GetParam(), path, kept, 0), "AddressSanitizer") << kept;
  }
}
#endif

// A client that hands back more than its room, or keeps bytes that are not its ready bytes.
TEST_P(Bounds, AClientPastItsBoundsIsStopped) {
  const std::string out_path = scratch_path("out");
  const std::string in_path = scratch_path("in");
  write_file(in_path, std::string(600, 'a'));
  EXPECT_DEATH(with_stream(GetParam(),
                           [&](TextStream* output) {
                             ASSERT_TRUE(open_for_writing(output, out_path.c_str()));
                             commit_output(output, block_end(output) + kOutputReserve + 1);
                           }),
               "check failed");
  EXPECT_DEATH(with_stream(GetParam(),
                           [&](TextStream* input) {
                             ASSERT_TRUE(open_for_reading(input, in_path.c_str()));
                             const unsigned char* bytes = nullptr;
                             ASSERT_GT(ready_bytes(input, &bytes), 0u);
                             keep_and_refill(input, ready_end(input) + 1);
                           }),
               "check failed");
}

std::string storage_name(const ::testing::TestParamInfo<Storage>& info) {
  static const char* const kNames[] = {"Heap", "Stack", "Static"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Storages, Bounds,
                         ::testing::Values(Storage::kHeap, Storage::kStack, Storage::kStatic),
                         storage_name);

#endif  // KESTROW_CHECKS

}  // namespace
}  // namespace kestrow

/*
 * Runs the reformatter from a string to a string through real scratch files named per test, with
 * raw binary reads and writes. It also converts line feeds to CR LF for expected texts.
 * reformatted opens both streams, runs reformat, then closes the output before reading it back, so
 * the buffered bytes are on disk. It checks that the output starts with the banner and strips it.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "reformat/grammar.h"
#include "reformat/reformat.h"
#include "textstream/text_stream.h"

namespace kestrow_test {

std::string scratch_path(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests have a "/" in their names.
  std::string own = std::string(test->test_suite_name()) + "_" + test->name() + "_" + name;
  for (char& c : own) {
    if (c == '/') c = '_';
  }
  return ::testing::TempDir() + "kestrow_" + own;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The ASSERT only returns from write_file; the caller keeps going with whatever was written.
  ASSERT_TRUE(file.good()) << path;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A CR already before a line feed is kept: "\r\n" becomes "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string reformatted(const std::string& input, bool two_lines) {
  // Separate names per layout keep the two runs of one test from sharing files.
  std::string in_path = scratch_path(two_lines ? "in2" : "in1");
  std::string out_path = scratch_path(two_lines ? "out2" : "out1");
  write_file(in_path, input);
  kestrow::TextStream in;
  kestrow::TextStream out;
  // A stream that did not open must not be used: the run would write through garbage.
  if (!kestrow::open_for_reading(&in, in_path.c_str())) {
    ADD_FAILURE() << "cannot open " << in_path;
    return {};
  }
  if (!kestrow::open_for_writing(&out, out_path.c_str())) {
    ADD_FAILURE() << "cannot create " << out_path;
    kestrow::close_stream(&in);
    return {};
  }
  EXPECT_EQ(kestrow::reformat(&in, &out, two_lines), 0);
  EXPECT_TRUE(kestrow::close_stream(&out));
  EXPECT_TRUE(kestrow::close_stream(&in));
  std::string bytes = read_file(out_path);
  std::string banner = crlf(std::string(kestrow::kBannerCredit) + kestrow::kBannerAddress);
  EXPECT_EQ(bytes.substr(0, banner.size()), banner);
  // Output shorter than the banner is returned whole, so the failure shows what did come out.
  return bytes.size() < banner.size() ? bytes : bytes.substr(banner.size());
}

}  // namespace kestrow_test

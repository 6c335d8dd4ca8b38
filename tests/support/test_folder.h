// Test helper: a folder of the test's own in the temporary folder ($TMPDIR, or
// /tmp), made under a name no other test or run can hold, and removed with
// everything in it when it goes out of scope: also when the test fails or skips.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vidi::test {

class TestFolder {
 public:
  // vidi_SUITE.TEST_XXXXXX, the name's '/' (of parameterised tests) made '_'.
  TestFolder() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vidi_";
    if (info) name += std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    std::string path = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
    if (!::mkdtemp(path.data())) throw std::runtime_error("cannot make a folder like " + path);
    path_ = path;
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string string() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace vidi::test

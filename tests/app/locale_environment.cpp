// SPDX-License-Identifier: MIT
// karvo-render speaks the program's own language in these tests whatever the caller's locale:
// the runs inherit the C locale; a test of another language names it on its command line.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class LocaleEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ::setenv("LC_ALL", "C.UTF-8", 1); }
};

[[maybe_unused]] const ::testing::Environment* const kLocaleEnvironment =
    ::testing::AddGlobalTestEnvironment(new LocaleEnvironment);

}  // namespace

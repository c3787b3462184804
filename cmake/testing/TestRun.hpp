// How a test program ends. CTest runs a program once per test suite (cmake/TestSuites.cmake): a
// run whose every case skipped (what it needs is not on this machine) exits with 77, which CTest
// reports as skipped rather than passed.
#pragma once

#include <gtest/gtest.h>

namespace CorvaneTesting {

inline int runAllTests() {
  const int failed = RUN_ALL_TESTS();
  const auto& run = *::testing::UnitTest::GetInstance();
  if (failed == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count()) return 77;
  return failed;
}

}  // namespace CorvaneTesting

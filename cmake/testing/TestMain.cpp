// The entry of a test program that needs nothing before its tests run.
#include "TestRun.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return CorvaneTesting::runAllTests();
}

// The tests run with an event loop: coroutines resume through it.
#include "TestRun.hpp"

#include <QCoreApplication>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("TZ", "UTC", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return CorvaneTesting::runAllTests();
}

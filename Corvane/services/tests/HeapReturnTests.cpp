// Giving freed heap pages back to the system: what is freed a moment after an ask goes back,
// whenever the ask came, on glibc (elsewhere nothing is given back by hand).
#include "HeapReturn.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Corvane;
using namespace std::chrono_literals;

namespace {

// This process's resident memory, in bytes.
long long resident() {
  long long pages = 0, residentPages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lld %lld", &pages, &residentPages) != 2) residentPages = 0;
    std::fclose(statm);
  }
  return residentPages * sysconf(_SC_PAGESIZE);
}

// 64 MiB in blocks small enough to lie in the heap (a larger one would be a mapping of its own,
// unmapped when freed), every page of them written.
std::vector<char*> heapBlocks() {
  constexpr std::size_t block = 16 << 10, count = 4096;
  std::vector<char*> blocks;
  for (std::size_t i = 0; i < count; ++i) {
    blocks.push_back(static_cast<char*>(std::malloc(block)));
    std::memset(blocks.back(), 1, block);
  }
  return blocks;
}

// Frees all but the highest block, which keeps the rest below the heap's top: glibc gives back
// on a free only from the top, so their pages stay resident until they are given back by hand.
void freeBeneathTop(std::vector<char*>& blocks) {
  std::ranges::sort(blocks);
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) std::free(blocks[i]);
  blocks.erase(blocks.begin(), blocks.end() - 1);
}

}  // namespace

#ifdef __GLIBC__
// Stages switched one after another: each replaced page asks, and the last one's items and
// nodes go after the return that the first ask waited for. Asked while that one waited, the
// later return waits from the last ask, so what the last page held goes back too.
TEST(HeapReturn, WhatIsFreedAfterTheFirstAsksLaterReturnGoesBackWhenAskedAgainMeanwhile) {
  auto blocks = heapBlocks();
  const long long held = resident();
  HeapReturn::soon(300ms);
  QTimer::singleShot(200ms, [] { HeapReturn::soon(300ms); });
  // After the first ask's later return (300 ms from it), before the second's (300 ms from it).
  QTimer::singleShot(400ms, [&blocks] { freeBeneathTop(blocks); });
  const long long goal = held - (32ll << 20);
  QElapsedTimer waited;
  waited.start();
  // The returns run on pooled threads, later than asked on a busy machine.
  while (waited.elapsed() < 20000 && (blocks.size() > 1 || resident() > goal)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThreadPool::globalInstance()->waitForDone(50);
  }
  EXPECT_EQ(blocks.size(), 1u);
  EXPECT_LE(resident(), goal) << "held " << (held >> 20) << " MiB with the blocks";
  std::free(blocks.front());
}
#endif

#pragma once
// Two writers of the ignore list and a reader at the same time, as the window and the command
// line may be: shared by the tests on the host's files and on the Windows port.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/ports.h"
#include "repair/ignore_list.h"

namespace tarnwick::testing {

struct AtOnce {
  int failedSaves = 0;  // of 401
  int failedReads = 0;  // the file could not be read at that moment
  int tornReads = 0;    // read, but not one writer's list whole
  int reads = 0;
};

// Each writer saves its list 200 times while the reader loads it again and again, a millisecond
// apart (a reader that never let go would stop every replace under Wine, where any open handle
// does).
inline AtOnce saveAtOnce(Ports& ports, const IgnoreList& first, const IgnoreList& second) {
  std::atomic<int> failedSaves{0};
  std::atomic<bool> writing{true};
  AtOnce seen;
  // The list exists before the reader starts: a reader that came before the first save would
  // find no file, which says nothing about saves racing each other.
  if (second.save(ports) != FileStatus::Ok) ++failedSaves;
  auto writer = [&](const IgnoreList& list) {
    for (int i = 0; i < 200; ++i) {
      if (list.save(ports) != FileStatus::Ok) ++failedSaves;
    }
  };
  std::thread a(writer, std::cref(first)), b(writer, std::cref(second));
  std::thread reader([&] {
    while (writing) {
      IgnoreList read;
      const IgnoreList::Loaded loaded = read.load(ports);
      ++seen.reads;
      if (loaded.status != FileStatus::Ok) {
        ++seen.failedReads;
      } else if (loaded.malformedLines != 0 || (read.entries() != first.entries() && read.entries() != second.entries())) {
        ++seen.tornReads;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  a.join();
  b.join();
  writing = false;
  reader.join();
  seen.failedSaves = failedSaves;
  return seen;
}

}  // namespace tarnwick::testing

// The working-directory lock: one holder at a time, released with its
// holder, and a clear reason when it cannot be had.
#include "driver/run_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/harness/scripted_run.h"

namespace talven {
namespace {

TEST(RunLockTest, OneHolderAtATime) {
  testing::TempDir dir;
  std::string problem;
  {
    RunLock first;
    ASSERT_EQ(first.Take(dir.path(), &problem), RunLock::Outcome::kTaken) << problem;
    EXPECT_EQ(testing::ReadFile(dir.path() / kLockFile), std::to_string(getpid()) + "\n");
    RunLock second;  // another open of the file: flock refuses it as it would another process
    EXPECT_EQ(second.Take(dir.path(), &problem), RunLock::Outcome::kHeld);
    EXPECT_EQ(problem, "another run is using this working directory (process " + std::to_string(getpid()) +
                           "); only one run at a time may use a directory.");
  }
  RunLock again;
  EXPECT_EQ(again.Take(dir.path(), &problem), RunLock::Outcome::kTaken) << problem;

  RunLock nowhere;
  EXPECT_EQ(nowhere.Take(dir.path() / "missing", &problem), RunLock::Outcome::kFailed);
  EXPECT_EQ(problem,
            "cannot make the lock file _TALVEN.LCK in the working directory: No such file or directory");
}

}  // namespace
}  // namespace talven

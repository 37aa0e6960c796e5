// The module's own lock: a detach may clean up through ModuleGuard when there is no lock
// (a load refused for want of it is detached too), and must not block there.
#include <windows.h>

#include "control/module.h"
#include "gtest/gtest.h"

namespace {

DWORD WINAPI TakeGuard(void*) {
  quillmark::ModuleGuard guard;
  return 0;
}

// True when a guard taken on another thread is let go within a few seconds (a guard on a
// lock that was never made blocks for good).
bool GuardReturns() {
  HANDLE thread = CreateThread(nullptr, 0, TakeGuard, nullptr, 0, nullptr);
  if (thread == nullptr) return false;
  const bool returned = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return returned;
}

TEST(ModuleGuard, ReturnsBeforeStartWhileStartedAndAfterStop) {
  EXPECT_TRUE(GuardReturns()) << "before ModuleStart";
  ASSERT_TRUE(quillmark::ModuleStart(GetModuleHandleW(nullptr)));
  EXPECT_TRUE(GuardReturns()) << "while started";
  quillmark::ModuleStop();
  EXPECT_TRUE(GuardReturns()) << "after ModuleStop";
}

}  // namespace

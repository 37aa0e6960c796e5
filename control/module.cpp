/*
 * Holds the DLL's instance handle, its count of live uses and one critical section. ModuleStart
 * must succeed before a ModuleGuard can take the lock, and ModuleStop deletes it; the lock count
 * is separate and changes by interlocked calls alone.
 */
#include "control/module.h"

#include <vector>

namespace quillmark {
namespace {

HINSTANCE g_instance = nullptr;
volatile LONG g_lockCount = 0;
CRITICAL_SECTION g_moduleLock;
bool g_moduleLockMade = false;

}  // namespace

bool ModuleStart(HINSTANCE instance) {
  g_instance = instance;
  g_moduleLockMade = InitializeCriticalSectionAndSpinCount(&g_moduleLock, 0) != FALSE;
  return g_moduleLockMade;
}

void ModuleStop() {
  if (g_moduleLockMade) {
    DeleteCriticalSection(&g_moduleLock);
    g_moduleLockMade = false;
  }
}

HINSTANCE ModuleInstance() {
  return g_instance;
}

std::wstring ModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // A truncated path returns the full buffer size, so only a smaller length is complete;
    // otherwise the buffer doubles, 260 to 520 to 1040.
    DWORD length = GetModuleFileNameW(g_instance, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring ModuleFolder() {
  std::wstring path = ModulePath();
  std::wstring::size_type slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void ModuleLock() {
  InterlockedIncrement(&g_lockCount);
}
void ModuleUnlock() {
  InterlockedDecrement(&g_lockCount);
}
LONG ModuleLockCount() {
  // Swapping 0 for 0 changes nothing and returns the count atomically.
  return InterlockedCompareExchange(&g_lockCount, 0, 0);
}

// held_ records whether this guard entered, so the destructor leaves only a lock it took.
ModuleGuard::ModuleGuard() : held_(g_moduleLockMade) {
  if (held_) EnterCriticalSection(&g_moduleLock);
}
ModuleGuard::~ModuleGuard() {
  if (held_) LeaveCriticalSection(&g_moduleLock);
}

}  // namespace quillmark

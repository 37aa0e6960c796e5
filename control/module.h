// Module-wide state of Quillmark.dll: the instance handle, the lock count and the
// module's own lock, which guards the class factory cache and the start-up data.
#ifndef QUILLMARK_CONTROL_MODULE_H_
#define QUILLMARK_CONTROL_MODULE_H_

#include <windows.h>

#include <string>

namespace quillmark {

// Called from DllMain on process attach; false when the module lock cannot be made.
bool ModuleStart(HINSTANCE instance);
// Called from DllMain on process detach.
void ModuleStop();

HINSTANCE ModuleInstance();
std::wstring ModulePath();    // the DLL's full file path
std::wstring ModuleFolder();  // the folder that holds the DLL, without a trailing separator

// Every live object and every server lock holds one count.
void ModuleLock();
void ModuleUnlock();
LONG ModuleLockCount();

// Scoped hold of the module's own lock. Outside ModuleStart and ModuleStop (a load that
// DllMain refused is detached too, and the detach cleans up through here) there is no lock
// and nothing else running in the module: the guard then holds nothing.
class ModuleGuard {
 public:
  ModuleGuard();
  ~ModuleGuard();
  ModuleGuard(const ModuleGuard&) = delete;
  ModuleGuard& operator=(const ModuleGuard&) = delete;

 private:
  bool held_;
};

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_MODULE_H_

#pragma once
// Kernel-object handles: events, threads, files and printers all live in one
// table, so CloseHandle and the wait functions can tell a live handle of the
// right kind from a stale or foreign value.

#include <memory>

#include "platform/base/types.h"
#include "platform/base/unique_resource.h"

namespace ze {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// A new handle for the object (each handle holds one reference).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a live handle, or null.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindHandle(handle));
}
// Drops the handle; false when it was not live.
bool RemoveHandle(HANDLE handle);

}  // namespace ze

// FALSE with ERROR_INVALID_HANDLE for a value that is not a live handle.
BOOL CloseHandle(HANDLE handle);

namespace ze {

inline bool IsLiveHandleValue(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

// A handle with one owner, closed with it; null (or INVALID_HANDLE_VALUE)
// holds nothing.
using UniqueHandle = UniqueResource<HANDLE, &CloseHandle, &IsLiveHandleValue>;

}  // namespace ze

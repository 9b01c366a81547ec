#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/sync/sync.h"

using ze::ipc::ObjectKind;
using ze::ipc::ObjectPath;

namespace {

// A name no other test run uses at the same time.
std::string Unique(const char* stem) { return std::string(stem) + "_" + std::to_string(::getpid()); }

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(IpcNames, OneRuleMapsWindowsNamesToPrivateFiles) {
  std::string uid = std::to_string(::geteuid());
  std::string plain = ObjectPath("REZOVI_MON_SHEARD_INF_USB001", ObjectKind::kMapping);
  EXPECT_EQ(plain.rfind("/dev/shm/ze." + uid + ".", 0), 0u) << plain;
  EXPECT_EQ(plain.substr(plain.size() - 33), ".map.REZOVI_MON_SHEARD_INF_USB001");
  // Global\ and Local\ name the same object as no prefix.
  EXPECT_EQ(ObjectPath("Global\\REZOVI_MON_SHEARD_INF_USB001", ObjectKind::kMapping), plain);
  EXPECT_EQ(ObjectPath("Local\\REZOVI_MON_SHEARD_INF_USB001", ObjectKind::kMapping), plain);
  // A mutex and a mapping of one name stay apart.
  EXPECT_NE(ObjectPath("X", ObjectKind::kMutex), ObjectPath("X", ObjectKind::kMapping));
  // Separators and everything else that could leave the folder are escaped.
  std::string odd = ObjectPath("a/../b\\c %", ObjectKind::kMutex);
  EXPECT_EQ(odd.substr(odd.find(".mutex.") + 7), "a%2F..%2Fb%5Cc%20%25");
  EXPECT_EQ(ObjectPath("", ObjectKind::kMutex), "");
  EXPECT_EQ(ObjectPath("Global\\", ObjectKind::kMutex), "");
  EXPECT_EQ(ObjectPath(std::string(300, 'x'), ObjectKind::kMutex), "");
}

TEST(IpcMapping, NamedBlockIsSharedPrivateAndLivesWhileHeld) {
  std::string name = "Global\\" + Unique("ZeIpcBlock");
  std::string path = ObjectPath(name, ObjectKind::kMapping);
  HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4596, name.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(ModeOf(path), 0600u);
  auto* va = static_cast<BYTE*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 4596));
  ASSERT_NE(va, nullptr);
  EXPECT_EQ(va[0] | va[4595], 0);  // zero-filled
  va[4595] = 0x5A;

  HANDLE b = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4596, name.c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto* vb = static_cast<BYTE*>(MapViewOfFile(b, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb[4595], 0x5A);
  EXPECT_EQ(MapViewOfFile(b, FILE_MAP_WRITE, 0, 0, 8192), nullptr);  // beyond the object
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // A view keeps the object after every handle is closed.
  CloseHandle(a);
  CloseHandle(b);
  UnmapViewOfFile(va);
  HANDLE c = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str());
  ASSERT_NE(c, nullptr);
  CloseHandle(c);
  EXPECT_TRUE(UnmapViewOfFile(vb));
  EXPECT_FALSE(UnmapViewOfFile(vb));
  // The last one gone, the name goes too.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ModeOf(path), 0u);
}

TEST(IpcMapping, ObjectsOpenToOthersAreRefused) {
  struct Case {
    const char* what;
    mode_t mode;
  } cases[] = {{"group-readable", 0640}, {"world-writable", 0666}, {"owner read-only", 0400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = Unique("ZeIpcPlanted");
    for (ObjectKind kind : {ObjectKind::kMapping, ObjectKind::kMutex}) {
      std::string path = ObjectPath(name, kind);
      { std::ofstream(path) << std::string(64, '\0'); }
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
      if (kind == ObjectKind::kMapping) {
        EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str()), nullptr);
      } else {
        EXPECT_EQ(CreateMutexA(nullptr, FALSE, name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
      }
      ::unlink(path.c_str());
    }
  }
}

TEST(IpcMutex, RecursiveOwnedByAThreadAndBoundedForOthers) {
  std::string name = Unique("ZeIpcMutex");
  HANDLE m = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ModeOf(ObjectPath(name, ObjectKind::kMutex)), 0600u);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);  // the owner again
  HANDLE other = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  DWORD waited = 0, released = TRUE, release_error = 0;
  std::thread([&] {
    waited = WaitForSingleObject(other, 30);
    released = ReleaseMutex(other);
    release_error = GetLastError();
  }).join();
  EXPECT_EQ(waited, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(released);
  EXPECT_EQ(release_error, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  std::thread([&] {
    waited = WaitForSingleObject(other, 1000);
    ReleaseMutex(other);
  }).join();
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  CloseHandle(other);
  CloseHandle(m);
}

TEST(IpcMutex, AnOwnerThatDiesHandsItOverAbandonedAndConsistent) {
  std::string name = Unique("ZeIpcAbandon");
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(m, nullptr);
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); }).join();  // ends holding it
  EXPECT_EQ(WaitForSingleObject(m, 1000), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // usable again
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

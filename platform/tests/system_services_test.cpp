// The service control manager's recorder, and the registry's value listing
// and key deletion that its callers use beside it.

#include "platform/system/services.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/registry/registry.h"
#include "platform/strings/wide.h"

namespace {

// Gives each test a machine root of its own, so services and keys recorded by one test are not
// found by the next.
class SystemServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/ze_services_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    // The root is unset before its folder is removed, so the layer is not left pointing at a
    // deleted path.
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // Fixes everything but the manager and the name, so a refusal in a test comes from one of those
  // two. The values given here, such as demand start and the quoted program path, are what the
  // later checks on the record compare against.
  static SC_HANDLE Create(SC_HANDLE manager, LPCWSTR name) {
    return CreateServiceW(manager, name, u"Loader", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                          SERVICE_ERROR_NORMAL, u"\"C:\\Program Files\\loader.exe\"", nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  }
  std::string root_;
};

}  // namespace

// A service lives from its creation to its deletion, in the machine root:
// a second manager finds it; a start is recorded once while it runs; a
// configuration change keeps what it does not name.
TEST_F(SystemServicesTest, CreateStartConfigureDelete) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  SetLastError(0);
  EXPECT_EQ(OpenServiceW(manager, u"Loader", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  SC_HANDLE service = Create(manager, u"Loader");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(Create(manager, u"loader"), nullptr) << "names compare without case";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_EXISTS));

  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(service, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  // The refused second start must not be counted either: the record read further down still shows
  // one start.
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
  // SERVICE_NO_CHANGE and the null strings leave their fields alone. Only the start type, from
  // demand to auto, and the display name, from "Loader" to "DCS Loader", are replaced; the record
  // below checks both the changed and the kept fields.
  ASSERT_TRUE(ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, u"DCS Loader"));
  EXPECT_TRUE(CloseServiceHandle(service));
  EXPECT_FALSE(CloseServiceHandle(service));

  // The first service handle is closed by now, so what this second manager finds must come from
  // the recorded service and not from state held in a handle.
  SC_HANDLE other = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE again = OpenServiceW(other, u"Loader", SERVICE_ALL_ACCESS);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(QueryServiceStatus(again, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
  const ze::system::ServiceRecord r = ze::system::RecordedService(u"Loader");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.displayName, u"DCS Loader");
  EXPECT_EQ(r.binaryPath, u"\"C:\\Program Files\\loader.exe\"");
  EXPECT_EQ(r.serviceType, SERVICE_WIN32_OWN_PROCESS);
  EXPECT_EQ(r.startType, SERVICE_AUTO_START);
  EXPECT_EQ(r.errorControl, SERVICE_ERROR_NORMAL);
  EXPECT_EQ(r.starts, 1u);

  ASSERT_TRUE(DeleteService(again));
  EXPECT_FALSE(ze::system::RecordedService(u"Loader").exists);
  // The deleted service's handle is still open and still recognised: the start fails with
  // ERROR_SERVICE_MARKED_FOR_DELETE, not as an invalid handle, and the handle is still closed
  // below.
  EXPECT_FALSE(StartServiceW(again, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_EQ(OpenServiceW(other, u"Loader", SERVICE_ALL_ACCESS), nullptr);
  CloseServiceHandle(again);
  CloseServiceHandle(other);
  CloseServiceHandle(manager);
}

// Names that cannot be a service, a missing program, another machine and
// handles of the wrong kind are refused.
TEST_F(SystemServicesTest, RefusedCalls) {
  EXPECT_EQ(OpenSCManagerW(u"\\\\elsewhere", nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  // Covers an empty name, a backslash, brackets, a parent-folder name and an equals sign. The name
  // is printed on failure, since the loop would not otherwise tell which one was accepted.
  for (LPCWSTR name : {u"", u"a\\b", u"[x]", u"..", u"a=b"}) {
    EXPECT_EQ(Create(manager, name), nullptr) << ze::Utf16ToUtf8(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  }
  // The name is valid here, so the empty program path is the reason for the refusal.
  EXPECT_EQ(CreateServiceW(manager, u"NoProgram", nullptr, 0, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                           SERVICE_ERROR_NORMAL, u"", nullptr, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  SC_HANDLE service = Create(manager, u"Loader");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(OpenServiceW(service, u"Loader", 0), nullptr) << "a service handle is no manager";
  // The reverse mix-up: a manager handle given where a service handle is needed.
  EXPECT_FALSE(DeleteService(manager));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

// A key's value names in their order, the buffer rules, and a key deleted
// only while it has no subkeys.
TEST_F(SystemServicesTest, RegistryValueNamesAndKeyDeletion) {
  HKEY key = nullptr;
  // Creates the missing parent keys on the way, which is why Software\Test exists for the deletion
  // checks below.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test\\List", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  for (LPCWSTR name : {u"First Driver", u"Second"})
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one), ERROR_SUCCESS);
  WCHAR name[32];
  // On entry the count is the buffer's capacity with room for the terminator; on success it comes
  // back as the length without it. "First Driver" therefore turns 32 into 12.
  DWORD chars = 32;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"First Driver");
  EXPECT_EQ(chars, 12u);
  // "Second" has 6 characters and needs 7 with its terminator, so 6 is one too few and 7 is an
  // exact fit. The failed call leaves the count at 6 and does not report the needed size.
  chars = 6;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(chars, 6u);
  chars = 7;
  ASSERT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Second");
  // The last call left 6 in the count, so the capacity is set again. Two values exist, at indexes
  // 0 and 1, which makes index 2 the end of the list.
  chars = 32;
  EXPECT_EQ(RegEnumValueW(key, 2, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);

  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Test"), ERROR_ACCESS_DENIED) << "it has a subkey";
  // Once the subkey is gone, both opening it and deleting it again report that it is not found.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Test\\List"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test\\List", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Test\\List"), ERROR_FILE_NOT_FOUND);
}

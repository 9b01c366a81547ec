/*
 * Checks that named mappings and mutexes live as files whose modes stand for Windows access
 * rights. A test asks ObjectPath for the file behind a name, makes the object through the Windows
 * calls, and compares what the handles do with what stat reports. For access lists, Sid builds the
 * trustees and Attributes packs the entries for the create calls. Later calls may overwrite the
 * last error, so it is read straight after the call it belongs to.
 */
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/ipc/security.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"

using ze::ipc::ObjectKind;
using ze::ipc::ObjectPath;

namespace {

// A name no other test run uses at the same time.
std::string Unique(const char* stem) { return std::string(stem) + "_" + std::to_string(::getpid()); }

// Gives the permission bits with set-user-id, set-group-id and sticky. 0 means that stat failed,
// which the tests read as no such file.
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
  // Escaping the percent sign too keeps names apart: a literal %2F becomes %252F and cannot meet
  // an escaped slash.
  EXPECT_EQ(odd.substr(odd.find(".mutex.") + 7), "a%2F..%2Fb%5Cc%20%25");
  EXPECT_EQ(ObjectPath("", ObjectKind::kMutex), "");
  EXPECT_EQ(ObjectPath("Global\\", ObjectKind::kMutex), "");
  // Linux allows 255 bytes in one file name. The answer is empty, not a shortened name that two
  // objects could share.
  EXPECT_EQ(ObjectPath(std::string(300, 'x'), ObjectKind::kMutex), "");
}

TEST(IpcMapping, NamedBlockIsSharedPrivateAndLivesWhileHeld) {
  std::string name = "Global\\" + Unique("ZeIpcBlock");
  std::string path = ObjectPath(name, ObjectKind::kMapping);
  HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4596, name.c_str());
  ASSERT_NE(a, nullptr);
  // Success means the object is new. A create that finds the name returns a handle too, and the
  // last error tells the two apart.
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
  // With 4096-byte pages the 4596 bytes fill two pages, exactly 8192 bytes, yet the request fails:
  // the limit is the size given at creation, not that size rounded up to pages.
  EXPECT_EQ(MapViewOfFile(b, FILE_MAP_WRITE, 0, 0, 8192), nullptr);  // beyond the object
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // A view keeps the object after every handle is closed.
  CloseHandle(a);
  CloseHandle(b);
  UnmapViewOfFile(va);
  HANDLE c = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str());
  ASSERT_NE(c, nullptr);
  // This handle has to go before the last view, or the object would outlive vb and its name would
  // still be found.
  CloseHandle(c);
  EXPECT_TRUE(UnmapViewOfFile(vb));
  EXPECT_FALSE(UnmapViewOfFile(vb));
  // The last one gone, the name goes too.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ModeOf(path), 0u);
}

TEST(IpcMapping, ObjectsWithModesThisLayerNeverGivesAreRefused) {
  struct Case {
    const char* what;
    // 0400 lacks the owner's write bit and 0700 adds execute. 04600 is the private mode plus
    // set-user-id, and 01660 is the 0660 a group list can give plus sticky, so the high bits count
    // too.
    mode_t mode;
  } cases[] = {{"owner read-only", 0400}, {"executable", 0700}, {"set-user-id", 04600}, {"sticky", 01660}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share this name, so the unlink that ends a round clears the path for the next
    // file.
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

namespace {

// A descriptor with an access list of the given entries.
struct Ace {
  bool allow;
  ACCESS_MASK mask;
  std::vector<BYTE> sid;
};
// Builds a binary SID from the last byte of its authority and up to 8 sub-authorities, the size of
// p. The authority is a 6-byte big-endian number, so a5 alone sets it: Sid(1, {0}) is S-1-1-0,
// Everyone, in 8 + 4 = 12 bytes.
std::vector<BYTE> Sid(BYTE a5, std::vector<DWORD> parts) {
  SID_IDENTIFIER_AUTHORITY authority = {{0, 0, 0, 0, 0, a5}};
  PSID sid = nullptr;
  DWORD p[8] = {};
  for (size_t i = 0; i < parts.size(); ++i) p[i] = parts[i];
  EXPECT_TRUE(AllocateAndInitializeSid(&authority, static_cast<BYTE>(parts.size()), p[0], p[1], p[2], p[3], p[4], p[5],
                                       p[6], p[7], &sid));
  std::vector<BYTE> bytes(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
  FreeSid(sid);
  return bytes;
}
const std::vector<BYTE> kEveryone = Sid(1, {0});
// Under authority 22 a first part of 2 marks a Unix group and 1, as in User, a Unix user; the
// second part is the id.
std::vector<BYTE> Group(gid_t gid) { return Sid(22, {2, gid}); }
std::vector<BYTE> User(uid_t uid) { return Sid(22, {1, uid}); }

// Holds a security descriptor, its list and the attributes that lead to them. sa points at sd, and
// sd at the list inside acl, so a copy would still point into the original, and the object must
// live through the create call that gets sa.
struct Attributes {
  // kNone leaves the descriptor without a list, while kNull sets a list pointer that is null. They
  // are different answers: the access test expects 0600 for the first and 0666 for the second.
  enum Dacl { kNone, kNull, kList };
  explicit Attributes(const std::vector<Ace>& aces, Dacl dacl = kList) : acl(512) {
    EXPECT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    auto* list = reinterpret_cast<PACL>(acl.data());
    EXPECT_TRUE(InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION));
    for (const Ace& a : aces) {
      auto* sid = const_cast<BYTE*>(a.sid.data());
      EXPECT_TRUE(a.allow ? AddAccessAllowedAce(list, ACL_REVISION, a.mask, sid)
                          : AddAccessDeniedAce(list, ACL_REVISION, a.mask, sid));
    }
    if (dacl != kNone) { EXPECT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, dacl == kList ? list : nullptr, FALSE)); }
    sa = {sizeof sa, &sd, FALSE};
  }
  SECURITY_DESCRIPTOR sd{};
  std::vector<BYTE> acl;
  SECURITY_ATTRIBUTES sa{};
};

gid_t GroupOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

}  // namespace

TEST(IpcAccess, AccessListsBecomeModeBitsAndAGroup) {
  const gid_t mine = ::getegid();
  const auto group = Group(mine);
  const auto owner = User(::geteuid());
  struct Case {
    const char* what;
    ObjectKind kind;
    std::vector<Ace> aces;
    Attributes::Dacl dacl;
    // The first matching entry decides for owner, group and others in turn. With the denied group,
    // the owner gets 6 from GENERIC_ALL, the group loses writing to the second entry and gets
    // reading from everyone's, which makes 4, and others get 6: 0646. The owner can read and write
    // in all cases, even where the list names just the group. READ_CONTROL has no mode bit, so
    // granting it opens nothing.
    mode_t mode;
    bool grouped;  // the file's group is the one named
  } cases[] = {
      {"a descriptor without a list", ObjectKind::kMapping, {}, Attributes::kNone, 0600, false},
      {"a null list", ObjectKind::kMapping, {}, Attributes::kNull, 0666, false},
      {"everyone reads and writes", ObjectKind::kMapping, {{true, GENERIC_READ | GENERIC_WRITE, kEveryone}},
       Attributes::kList, 0666, false},
      {"the group reads and writes", ObjectKind::kMapping, {{true, GENERIC_READ | GENERIC_WRITE, group}},
       Attributes::kList, 0660, true},
      {"the owner all, the group reads", ObjectKind::kMapping,
       {{true, GENERIC_ALL, owner}, {true, FILE_MAP_READ, group}}, Attributes::kList, 0640, true},
      // The first entry that names a right decides it.
      {"the group denied writing before everyone's grant", ObjectKind::kMapping,
       {{true, GENERIC_ALL, owner}, {false, GENERIC_WRITE, group}, {true, GENERIC_ALL, kEveryone}},
       Attributes::kList, 0646, true},
      {"a mutex closed to changes of its list, open to everyone", ObjectKind::kMutex,
       {{false, WRITE_DAC | WRITE_OWNER, kEveryone}, {true, GENERIC_ALL, kEveryone}}, Attributes::kList, 0666, false},
      {"a mutex the group may take", ObjectKind::kMutex,
       {{false, WRITE_DAC | WRITE_OWNER, group}, {true, GENERIC_ALL, group}}, Attributes::kList, 0660, true},
      {"a mutex everyone may only look at", ObjectKind::kMutex,
       {{true, GENERIC_ALL, owner}, {true, READ_CONTROL, kEveryone}}, Attributes::kList, 0600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Attributes a(c.aces, c.dacl);
    // The cases share this name, so all handles must be closed before the next round, or its
    // create would find the old object with the old mode.
    std::string name = Unique("ZeIpcAccess");
    std::string path = ObjectPath(name, c.kind);
    HANDLE h = c.kind == ObjectKind::kMapping
                   ? CreateFileMappingA(INVALID_HANDLE_VALUE, &a.sa, PAGE_READWRITE, 0, 64, name.c_str())
                   : CreateMutexA(&a.sa, FALSE, name.c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(ModeOf(path), c.mode);
    if (c.grouped) { EXPECT_EQ(GroupOf(path), mine); }
    // Its owner opens it again, whatever the list gave the others.
    HANDLE again = c.kind == ObjectKind::kMapping ? OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str())
                                                  : OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(again, nullptr);
    if (again) CloseHandle(again);
    // A creator asking for a private object never takes one open to others.
    HANDLE private_one = c.kind == ObjectKind::kMapping
                             ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str())
                             : CreateMutexA(nullptr, FALSE, name.c_str());
    // 0066 covers reading and writing for group and others. 0600 & 0066 is 0, so the private
    // create succeeds; 0640 & 0066 is 0040, so it is refused.
    EXPECT_EQ(private_one != nullptr, (c.mode & 0066) == 0);
    if (private_one) CloseHandle(private_one);
    CloseHandle(h);
  }

  // Trustees the file modes cannot tell apart are refused, never dropped.
  struct Refusal {
    const char* what;
    // A file has one owner and one group, so a further user or group has no place in its mode. The
    // last list merely denies, and is refused all the same.
    std::vector<Ace> aces;
  } refusals[] = {
      {"another user", {{true, GENERIC_ALL, User(::geteuid() + 1)}}},
      {"a second group", {{true, GENERIC_READ, group}, {true, GENERIC_READ, Group(mine + 1)}}},
      {"a SID of no Unix account", {{false, GENERIC_WRITE, Sid(5, {18})}}},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    Attributes a(r.aces);
    std::string name = Unique("ZeIpcRefused");
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, &a.sa, PAGE_READWRITE, 0, 64, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));
    EXPECT_EQ(CreateMutexA(&a.sa, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(ModeOf(ObjectPath(name, ObjectKind::kMapping)), 0u);
  }
}

TEST(IpcAccess, AccountNamesAndMembership) {
  BYTE sid[64];
  char domain[64];
  DWORD sid_size = sizeof sid, domain_size = sizeof domain;
  SID_NAME_USE use{};
  ASSERT_TRUE(LookupAccountNameA(nullptr, "Everyone", sid, &sid_size, domain, &domain_size, &use));
  // sid_size goes in as the room in the buffer and comes back as the SID's length, 12 here. That
  // is why the sizes are set again before later calls.
  EXPECT_EQ(std::vector<BYTE>(sid, sid + sid_size), kEveryone);
  EXPECT_EQ(use, SidTypeWellKnownGroup);

  struct group* g = ::getgrgid(::getegid());
  ASSERT_NE(g, nullptr);
  std::string group_name = g->gr_name;
  DWORD small = 4;
  domain_size = sizeof domain;
  EXPECT_FALSE(LookupAccountNameA(nullptr, group_name.c_str(), sid, &small, domain, &domain_size, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The failed call reports the size it needs: 8 bytes plus 4 for each of the SID's two parts.
  EXPECT_EQ(small, 16u);
  sid_size = sizeof sid;
  domain_size = sizeof domain;
  ASSERT_TRUE(LookupAccountNameA(nullptr, ("Unix Group\\" + group_name).c_str(), sid, &sid_size, domain, &domain_size,
                                 &use));
  EXPECT_EQ(std::vector<BYTE>(sid, sid + sid_size), Group(::getegid()));
  EXPECT_EQ(use, SidTypeGroup);
  EXPECT_STREQ(domain, "Unix Group");
  sid_size = sizeof sid;
  domain_size = sizeof domain;
  EXPECT_FALSE(LookupAccountNameA(nullptr, "ze no such account", sid, &sid_size, domain, &domain_size, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));

  // Starting at 2, an answer the call never wrote would not pass for FALSE.
  auto member = [](std::vector<BYTE> sid) {
    BOOL is = 2;
    EXPECT_TRUE(CheckTokenMembership(nullptr, sid.data(), &is));
    return is;
  };
  EXPECT_TRUE(member(kEveryone));
  EXPECT_TRUE(member(Group(::getegid())));
  EXPECT_TRUE(member(User(::geteuid())));
  EXPECT_FALSE(member(User(::geteuid() + 1)));
  std::vector<gid_t> mine(64);
  int n = ::getgroups(64, mine.data());
  gid_t other = 0;
  // Finds the lowest group id the process does not hold. With effective group 1000 and
  // supplementary groups 0, 4 and 1000, the search passes 0 and ends at 1. getgroups returns -1 on
  // failure, which std::max turns into an empty range.
  while (other == ::getegid() || std::find(mine.begin(), mine.begin() + std::max(n, 0), other) != mine.begin() + std::max(n, 0))
    ++other;
  EXPECT_FALSE(member(Group(other)));
}

TEST(IpcAccess, AMappingOpenedForReadingGivesReadOnlyViews) {
  std::string name = Unique("ZeIpcReadOnly");
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
  ASSERT_NE(h, nullptr);
  // The access a handle was opened with bounds its views, even though this user may write to the
  // object itself.
  HANDLE reader = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  void* view = MapViewOfFile(reader, FILE_MAP_READ, 0, 0, 0);
  EXPECT_NE(view, nullptr);
  UnmapViewOfFile(view);
  CloseHandle(reader);
  CloseHandle(h);
}

TEST(IpcMutex, RecursiveOwnedByAThreadAndBoundedForOthers) {
  std::string name = Unique("ZeIpcMutex");
  HANDLE m = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ModeOf(ObjectPath(name, ObjectKind::kMutex)), 0600u);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);  // the owner again
  // The first create and the wait have brought the owner's count to 2. Asking for ownership of an
  // existing mutex does not raise it, so two releases succeed further down and the third fails.
  HANDLE other = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  DWORD waited = 0, released = TRUE, release_error = 0;
  std::thread([&] {
    waited = WaitForSingleObject(other, 30);
    released = ReleaseMutex(other);
    // The last error belongs to the thread, so it is picked up here and not after the join.
    release_error = GetLastError();
  }).join();
  EXPECT_EQ(waited, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(released);
  EXPECT_EQ(release_error, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  std::thread([&] {
    // Getting the mutex through the second handle shows that the releases through m freed the
    // object itself. Without the release that follows, the ending thread would leave it abandoned.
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
  // WAIT_ABANDONED still hands over ownership, so a release must follow. The report comes once:
  // the next wait gives WAIT_OBJECT_0.
  EXPECT_EQ(WaitForSingleObject(m, 1000), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // usable again
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

// The scope lock: held for its scope and let go with it; a holder elsewhere
// keeps it from another thread; an owner that died hands it over.
TEST(IpcMutex, NamedMutexLockHoldsForItsScope) {
  const std::u16string name = ze::Utf8ToUtf16(Unique("ZeIpcScope"));
  // Tries the lock once from a new thread and returns whether that thread got it, so true means
  // the mutex was free. A try from this thread would prove nothing, since an owner may take it
  // again. The temporary lock ends with its statement and frees the mutex.
  auto heldElsewhere = [&] {
    bool held = true;
    std::thread([&] { held = ze::ipc::NamedMutexLock(name.c_str(), 0).held(); }).join();
    return held;
  };
  {
    ze::ipc::NamedMutexLock lock(name.c_str(), 0);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(heldElsewhere());
  }
  EXPECT_TRUE(heldElsewhere());
  // This handle stays open, so the object outlives the thread that took it and the lock below
  // finds it abandoned, not new.
  HANDLE dies = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(dies, nullptr);
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(dies, 0), WAIT_OBJECT_0); }).join();  // ends holding it
  EXPECT_TRUE(ze::ipc::NamedMutexLock(name.c_str(), 1000).held());
  EXPECT_TRUE(heldElsewhere());
  CloseHandle(dies);
}

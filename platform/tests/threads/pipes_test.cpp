// Named pipes between two ends of this user, the names' one mapping, the
// session namespaces of named objects and the thread's token.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/ipc/pipes.h"
#include "platform/module/process_modules.h"
#include "platform/strings/arguments.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"
#include "platform/system/process.h"

namespace {

std::u16string UniquePipe(const char16_t* stem) {
  std::u16string name = u"\\\\.\\pipe\\";
  name += stem;
  for (char c : std::to_string(::getpid())) name.push_back(static_cast<char16_t>(c));
  return name;
}

// Opens the single server instance the name may have. Messages go from client to server alone, and
// overlapped use lets a connect or a read stay pending. Failure is INVALID_HANDLE_VALUE, not null.
HANDLE Serve(const std::u16string& name) {
  return CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_MESSAGE | PIPE_WAIT, 1,
                          0, 0, 2000, nullptr);
}

// Opens the client end and writes one message.
bool Send(const std::u16string& name, const std::string& message) {
  HANDLE client = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Nothing is closed on this path, so the last error of the failed open is still there for the
  // caller to read.
  if (client == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(client, message.data(), static_cast<DWORD>(message.size()), &written, nullptr) &&
                  written == message.size();
  CloseHandle(client);
  return ok;
}

}  // namespace

TEST(PipeNames, ServersAndLongNamesMeetAtOneBoundedPath) {
  using ze::files::PipeSocketPath;
  const std::string local = PipeSocketPath(u"\\\\.\\pipe\\Office A\\0000002a\\AppInfo");
  // Backslashes inside the pipe name are escaped too, so the whole name becomes one file and needs
  // no folders of its own.
  EXPECT_EQ(local.substr(local.rfind('/')), "/p.Office%20A%5C0000002a%5CAppInfo");
  // A server's name reaches the same local socket; "pipe" in any case.
  EXPECT_EQ(PipeSocketPath(u"\\\\prtsrv\\PIPE\\Office A\\0000002a\\AppInfo"), local);
  // These hold no pipe name: nothing after the prefix, pipes instead of pipe, a drive path, an
  // empty server name, and no prefix at all.
  for (const char16_t* none : {u"\\\\.\\pipe\\", u"\\\\.\\pipes\\x", u"C:\\pipe\\x", u"\\\\\\pipe\\x", u"pipe"})
    EXPECT_EQ(PipeSocketPath(none), "") << ze::Utf16ToUtf8(none);
  std::u16string longer(3000, u'n'), other = longer;
  other[2000] = u'm';  // beyond the 1024 characters looked at
  const std::string a = PipeSocketPath(u"\\\\.\\pipe\\" + longer);
  // sun_path must hold the terminating null as well: on Linux it has 108 bytes, so a path of at
  // most 107 fits.
  EXPECT_LE(a.size(), sizeof(sockaddr_un{}.sun_path) - 1);
  EXPECT_EQ(a, PipeSocketPath(u"\\\\.\\pipe\\" + other));
  other[5] = u'm';
  EXPECT_NE(a, PipeSocketPath(u"\\\\.\\pipe\\" + other));
}

TEST(Pipes, OneMessageFromAClientOfThisUser) {
  const std::u16string name = UniquePipe(u"ZeMessage");
  HANDLE pipe = Serve(name);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  // One instance of a name at a time.
  EXPECT_EQ(Serve(name), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  const std::string path = ze::files::PipeSocketPath(name);
  struct stat st;
  ASSERT_EQ(::stat(path.substr(0, path.rfind('/')).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED connect{};
  connect.hEvent = event;
  // No client has started, so the connect has to stay pending. With a client already there the
  // answer could be ERROR_PIPE_CONNECTED instead.
  EXPECT_FALSE(ConnectNamedPipe(pipe, &connect));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  // The length is given because the text holds nulls: Plan in UTF-16 with its terminator is 5
  // units of 2 bytes, 10 in all, and without the length the string would end after the P.
  std::thread client([&] { EXPECT_TRUE(Send(name, std::string("P\0l\0a\0n\0\0\0", 10))); });
  ASSERT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
  DWORD bytes = 0;
  EXPECT_TRUE(GetOverlappedResult(pipe, &connect, &bytes, FALSE));
  char buffer[122] = {};
  OVERLAPPED read{};
  read.hEvent = event;
  // The read may finish at once or stay pending, depending on whether the client has written yet,
  // so both ways lead to the same check.
  if (!ReadFile(pipe, buffer, sizeof buffer, &bytes, &read)) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    ASSERT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(pipe, &read, &bytes, TRUE));
  }
  EXPECT_EQ(std::string(buffer, bytes), std::string("P\0l\0a\0n\0\0\0", 10));
  client.join();
  DisconnectNamedPipe(pipe);
  CloseHandle(pipe);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Nobody serves it now.
  EXPECT_FALSE(Send(name, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(event);
}

TEST(Pipes, AMessageLongerThanTheReadIsCutAndSaysSo) {
  const std::u16string name = UniquePipe(u"ZeLong");
  HANDLE pipe = Serve(name);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  std::thread client([&] { EXPECT_TRUE(Send(name, std::string(300, 'x'))); });
  // The client may get in before this call. ERROR_PIPE_CONNECTED then reports a connection that
  // stands, not a failure.
  ASSERT_TRUE(ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  char buffer[122];
  DWORD bytes = 0;
  // The sender's 300 bytes count as fully written, but the buffer takes 122: the call fails and
  // still reports the bytes it filled.
  EXPECT_FALSE(ReadFile(pipe, buffer, sizeof buffer, &bytes, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(bytes, 122u);
  client.join();
  CloseHandle(pipe);
}

TEST(Pipes, APendingWaitEndsWhenCancelledAndADeadServersSocketIsTakenOver) {
  const std::u16string name = UniquePipe(u"ZeStale");
  HANDLE pipe = Serve(name);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED connect{};
  connect.hEvent = event;
  EXPECT_FALSE(ConnectNamedPipe(pipe, &connect));
  EXPECT_EQ(WaitForSingleObject(event, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(CancelIo(pipe));
  DWORD bytes = 0;
  // The cancelled wait still refers to connect, so its end is awaited with TRUE before the handles
  // are closed.
  EXPECT_FALSE(GetOverlappedResult(pipe, &connect, &bytes, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  CloseHandle(pipe);
  CloseHandle(event);

  // A socket left behind by a server that died: nobody listens on it.
  const std::string path = ze::files::PipeSocketPath(name);
  int left = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  // bind makes the socket file and fails if one exists, so success also shows that the first
  // server removed its own. Closing the descriptor leaves the file in place.
  ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(left);
  pipe = Serve(name);
  EXPECT_NE(pipe, INVALID_HANDLE_VALUE);
  CloseHandle(pipe);
}

TEST(Pipes, ARunFolderThatIsNotTheUsersOwnIsNeverUsed) {
  char tmpl[] = "/tmp/ze_pipe_root_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  // The root decides where the pipe folder lies, so it is set before the path is asked for, and
  // put back at the end for the tests that follow.
  ze::files::SetMachineRoot(root.c_str());
  const std::u16string name = UniquePipe(u"ZeForeign");
  const std::string path = ze::files::PipeSocketPath(name);
  const std::string folder = path.substr(0, path.rfind('/'));
  // mkdir applies the umask, so the chmod after it is what opens the folder to everyone.
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  ::chmod(folder.c_str(), 0777);
  EXPECT_EQ(Serve(name), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(Send(name, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ::rmdir(folder.c_str());
  ze::files::SetMachineRoot(nullptr);
  std::filesystem::remove_all(root);
}

TEST(Sessions, ThisProcessesSessionIsItsLocalNamespace) {
  using ze::ipc::ObjectKind;
  using ze::ipc::ObjectPath;
  const std::string local = ObjectPath("Local\\P00000001A", ObjectKind::kMapping);
  // The process counts as session 1 until told otherwise, so the explicit prefix and Local meet.
  EXPECT_EQ(ObjectPath("Session\\1\\P00000001A", ObjectKind::kMapping), local);
  const std::string other = ObjectPath("Session\\2\\P00000001A", ObjectKind::kMapping);
  EXPECT_NE(other, local);
  EXPECT_NE(other.find(".s2.map.P00000001A"), std::string::npos) << other;
  // Not a session prefix: an ordinary name.
  EXPECT_NE(ObjectPath("Session\\x\\P", ObjectKind::kMapping).find("Session%5Cx%5CP"), std::string::npos);
  // The path of the process's own session carries no session number: after the move to session 0,
  // Session\0 gets the very path that Session\1 had. The reset at the end brings the default back
  // for later tests.
  ze::system::SetProcessSessionId(0);
  EXPECT_EQ(ObjectPath("Session\\0\\P00000001A", ObjectKind::kMapping), local);
  EXPECT_NE(ObjectPath("Session\\1\\P00000001A", ObjectKind::kMapping), local);
  ze::system::SetProcessSessionId(std::nullopt);
}

TEST(Sessions, AThreadHasItsOwnTokenOnlyWhileItImpersonates) {
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
  ze::system::SetProcessSessionId(0);
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // 99 is neither of the sessions used here, so a value the call never wrote would fail the check.
  DWORD session = 99, needed = 0;
  EXPECT_TRUE(GetTokenInformation(token, TokenSessionId, &session, sizeof session, &needed));
  EXPECT_EQ(session, 0u);
  CloseHandle(token);
  HANDLE user = nullptr;
  ASSERT_TRUE(WTSQueryUserToken(1, &user));
  // The process is in session 0 and this user token in session 1, so the number read below tells
  // which of the two OpenThreadToken gave.
  ASSERT_TRUE(ImpersonateLoggedOnUser(user));
  std::thread([] {
    HANDLE none = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &none));  // another thread's own
  }).join();
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
  EXPECT_TRUE(GetTokenInformation(token, TokenSessionId, &session, sizeof session, &needed));
  EXPECT_EQ(session, 1u);
  CloseHandle(token);
  RevertToSelf();
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
  CloseHandle(user);
  ze::system::SetProcessSessionId(std::nullopt);
}

TEST(ProgramArguments, SplitByTheSystemsRules) {
  struct Case {
    const char16_t* line;
    // Backslashes are special just before a quote. In the third case three of them and a quote
    // give one backslash and a literal quote, while two and a quote give one backslash and open a
    // quoted stretch, so d e stays together. A doubled quote inside quotes is one quote, and an
    // empty pair is an empty word, while trailing blanks add none.
    std::vector<std::u16string> words;
  } cases[] = {
      {u"relay 0 \"Planner\" \"\\\\.\\pipe\\P\\00000007\\AppInfo\"", {u"relay", u"0", u"Planner", u"\\\\.\\pipe\\P\\00000007\\AppInfo"}},
      {u"\"C:\\Program Files\\a\\\" b", {u"C:\\Program Files\\a\\", u"b"}},  // no backslash rules in the name
      {u"p a\\\\\\\"b c\\\\\"d e\" f", {u"p", u"a\\\"b", u"c\\d e", u"f"}},
      {u"p \"a\"\"b\" \\\\server\\x", {u"p", u"a\"b", u"\\\\server\\x"}},
      {u"p  \t \"\"  ", {u"p", u""}},
      {u"p", {u"p"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ze::SplitProgramArguments(c.line), c.words) << ze::Utf16ToUtf8(c.line);
}

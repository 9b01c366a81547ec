/*
 * Checks that data sealed for one user opens for that user alone and is refused after a change.
 * The fixture plays a user by pointing XDG_DATA_HOME at a folder below a fresh root, so switching
 * users is a change of environment in the same process. The helpers turn the blob calls into
 * vectors and strings, with a refusal shown as text that can be compared. The other tests look at
 * the key file's modes and at the fixed-size form, whose output goes into the caller's own arrays.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/memory/memory.h"
#include "platform/protect/protect.h"

namespace {

// Each test is a user of its own: its data folder is a fresh folder.
class ProtectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the real name over the X's.
    char tmpl[] = "/tmp/ze_protect_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    const char* old = std::getenv("XDG_DATA_HOME");
    saved_ = old ? old : "";
    // Kept apart from saved_ because a variable that was set but empty must be restored as empty,
    // not removed.
    hadOld_ = old != nullptr;
    BecomeUser("alice");
  }
  void TearDown() override {
    if (hadOld_)
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root_);
  }
  // Creates no folder: what the user needs on disk must come from the calls that follow. Going
  // back to an earlier name finds that user's key again.
  void BecomeUser(const std::string& name) { setenv("XDG_DATA_HOME", (root_ + "/" + name).c_str(), 1); }

  static std::vector<BYTE> Protect(const std::string& text, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))}, out{};
    EXPECT_TRUE(CryptProtectData(&in, nullptr, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    // The bytes are copied before LocalFree, since the output buffer belongs to the caller and is
    // gone after it.
    std::vector<BYTE> bytes(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return bytes;
  }
  // The text, or "<refused N>" with the last error.
  static std::string Unprotect(std::vector<BYTE> bytes, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()}, out{};
    if (!CryptUnprotectData(&in, nullptr, entropy, nullptr, nullptr, 0, &out))
      return "<refused " + std::to_string(GetLastError()) + ">";
    std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return text;
  }

  std::string root_, saved_;
  bool hadOld_ = false;
};

// ERROR_INVALID_DATA is 13, so a refusal reads "<refused 13>".
const std::string kRefused = "<refused " + std::to_string(ERROR_INVALID_DATA) + ">";

}  // namespace

TEST_F(ProtectTest, OpensForItsUserOnlyAndDetectsEveryChange) {
  const std::vector<BYTE> sealed = Protect("s3cret pass");
  // The text has 11 bytes with no terminating NUL; the rest of the size is a fixed overhead.
  ASSERT_EQ(sealed.size(), 11 + ze::protect::kProtectOverhead);
  EXPECT_EQ(Unprotect(sealed), "s3cret pass");
  EXPECT_NE(Protect("s3cret pass"), sealed) << "a fresh nonce each time";
  EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("s3cret"), std::string::npos);

  // Every byte matters: header, nonce, text and tag.
  for (size_t i = 0; i < sealed.size(); ++i) {
    std::vector<BYTE> changed = sealed;
    // Flipping one bit guarantees a byte that differs, whatever it held.
    changed[i] ^= 0x01;
    EXPECT_EQ(Unprotect(changed), kRefused) << "byte " << i;
  }
  EXPECT_EQ(Unprotect(std::vector<BYTE>(sealed.begin(), sealed.end() - 1)), kRefused);
  EXPECT_EQ(Unprotect({}), kRefused);

  // Entropy is part of the value.
  BYTE salt[] = {1, 2, 3};
  // The second blob shares the array but stops after {1, 2}, so a mere prefix of the entropy must
  // not open the value.
  DATA_BLOB entropy{3, salt}, other{2, salt};
  const std::vector<BYTE> salted = Protect("pin", &entropy);
  EXPECT_EQ(Unprotect(salted, &entropy), "pin");
  EXPECT_EQ(Unprotect(salted), kRefused);
  EXPECT_EQ(Unprotect(salted, &other), kRefused);

  // Another user has another key.
  BecomeUser("bob");
  EXPECT_EQ(Unprotect(sealed), kRefused);
  EXPECT_EQ(Unprotect(Protect("bob's")), "bob's");
  BecomeUser("alice");
  EXPECT_EQ(Unprotect(sealed), "s3cret pass");
}

TEST_F(ProtectTest, TheKeyIsPrivateAndAKeyFileOthersCouldReadIsRefusedNotReplaced) {
  EXPECT_EQ(ze::protect::UserKeyFile(), root_ + "/alice/coraltype-keys/protect.key");
  // The root is fresh, so this first call has to create the key that is examined next.
  Protect("x");
  struct stat st;
  ASSERT_EQ(::stat(ze::protect::UserKeyFile().c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::stat((root_ + "/alice/coraltype-keys").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const std::vector<BYTE> sealed = Protect("x");
  ASSERT_EQ(::chmod(ze::protect::UserKeyFile().c_str(), 0644), 0);
  // Built by hand because the Protect helper expects success.
  DATA_BLOB in{1, reinterpret_cast<BYTE*>(const_cast<char*>("x"))}, out{};
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(out.pbData, nullptr);
  // Only the mode is put back. That the earlier value opens again proves the refused call left the
  // key bytes alone.
  ASSERT_EQ(::chmod(ze::protect::UserKeyFile().c_str(), 0600), 0);
  EXPECT_EQ(Unprotect(sealed), "x") << "the key was kept";

  // A link planted in place of the key is not followed.
  BecomeUser("carol");
  std::filesystem::create_directories(root_ + "/carol/coraltype-keys");
  ::chmod((root_ + "/carol/coraltype-keys").c_str(), 0700);
  // The target is a valid key with mode 0600, and the folder is 0700, so the link itself is what
  // is left to refuse.
  std::filesystem::create_symlink(root_ + "/alice/coraltype-keys/protect.key",
                                  root_ + "/carol/coraltype-keys/protect.key");
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));

  // Missing arguments.
  DATA_BLOB none{4, nullptr};
  EXPECT_FALSE(CryptProtectData(&none, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
}

TEST_F(ProtectTest, TheFixedFormSealsInPlaceAndRefusesChangedBytes) {
  // Seven characters and nine zero bytes fill the 16-byte field; its sealed form takes 32.
  const BYTE plain[16] = {'c', 'o', 'd', 'e', '1', '2', '3'};
  BYTE sealed[32], again[32], open[16];
  ASSERT_TRUE(ze::protect::SealFixedField(plain, sizeof plain, sealed));
  ASSERT_TRUE(ze::protect::SealFixedField(plain, sizeof plain, again));
  EXPECT_EQ(std::memcmp(sealed, again, sizeof sealed), 0) << "deterministic under one key";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(sealed), 32).find("code"), std::string::npos);
  ASSERT_TRUE(ze::protect::OpenFixedField(sealed, sizeof sealed, open));
  EXPECT_EQ(std::memcmp(open, plain, sizeof plain), 0);
  for (size_t i = 0; i < sizeof sealed; ++i) {
    BYTE changed[32];
    std::memcpy(changed, sealed, sizeof changed);
    changed[i] ^= 0x80;
    EXPECT_FALSE(ze::protect::OpenFixedField(changed, sizeof changed, open)) << "byte " << i;
    // The successful open above left 'c' here, so a zero shows that a refusal clears the output.
    EXPECT_EQ(open[0], 0) << "nothing of a refused value is left";
  }
  BecomeUser("bob");
  EXPECT_FALSE(ze::protect::OpenFixedField(sealed, sizeof sealed, open));
}

#include "platform/protect/protect.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr BYTE kHeader[4] = {'Z', 'P', 1, 0};  // form 1: XChaCha20-Poly1305
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(ze::protect::kProtectOverhead == sizeof kHeader + kNonceBytes + kTagBytes);
constexpr char kContext[crypto_kdf_CONTEXTBYTES + 1] = "ZEPROTCT";
enum Subkey : uint64_t { kAeadKey = 1, kFixedMacKey = 2, kFixedStreamKey = 3 };
// The fixed form's cipher nonce: its 16-byte tag, then these 8 bytes.
constexpr BYTE kFixedNonceTail[8] = {'Z', 'E', 'F', 'I', 'X', 'E', 'D', 0};

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// A key that wipes itself.
struct Key {
  BYTE bytes[kKeyBytes] = {};
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share";
  struct passwd pw, *found = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_dir && pw.pw_dir[0] == '/')
    return std::string(pw.pw_dir) + "/.local/share";
  return {};
}

std::string KeyFolder() {
  std::string data = UserDataFolder();
  return data.empty() ? data : data + "/coraltype-keys";
}

// The key folder exists and only its owner, this user, can change it.
bool PrivateFolder(const std::string& folder) {
  std::string parent = folder.substr(0, folder.rfind('/'));
  if (!ze::files::MakeFolders(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 022) == 0;
}

// Reads the key from an open file that must be this user's, private, and
// exactly the key's size.
bool ReadKey(int fd, Key& key) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
      st.st_size != static_cast<off_t>(kKeyBytes))
    return false;
  size_t got = 0;
  while (got < kKeyBytes) {
    ssize_t n = ::read(fd, key.bytes + got, kKeyBytes - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The user's key, made on first use. A new key is written whole to a file
// of its own before it takes the key's name, so that no reader sees a part
// of it, and a key another process placed first wins.
bool UserKey(Key& key) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  if (!SodiumReady()) return false;
  const std::string folder = KeyFolder();
  if (folder.empty() || !PrivateFolder(folder)) return false;
  const std::string file = folder + "/protect.key";
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      bool ok = ReadKey(fd, key);
      ::close(fd);
      return ok;
    }
    if (errno != ENOENT) return false;
    const std::string temp = file + "." + std::to_string(::getpid()) + ".new";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    Key fresh;
    randombytes_buf(fresh.bytes, sizeof fresh.bytes);
    bool written = ::write(fd, fresh.bytes, sizeof fresh.bytes) == static_cast<ssize_t>(sizeof fresh.bytes) &&
                   ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), file.c_str()) == 0;
    ::unlink(temp.c_str());
    if (!written) return false;
    if (linked) {
      std::memcpy(key.bytes, fresh.bytes, sizeof key.bytes);
      return true;
    }
    if (errno != EEXIST) return false;  // else read the one that won
  }
  return false;
}

bool Subkeys(Key& a, Subkey ida, Key* b = nullptr, Subkey idb = kAeadKey) {
  Key master;
  if (!UserKey(master)) return false;
  crypto_kdf_derive_from_key(a.bytes, sizeof a.bytes, ida, kContext, master.bytes);
  if (b) crypto_kdf_derive_from_key(b->bytes, sizeof b->bytes, idb, kContext, master.bytes);
  return true;
}

// Additional data: the header and the caller's entropy.
std::vector<BYTE> AdditionalData(const DATA_BLOB* entropy) {
  const size_t extra = entropy && entropy->pbData ? entropy->cbData : 0;
  std::vector<BYTE> ad(sizeof kHeader + extra);
  std::memcpy(ad.data(), kHeader, sizeof kHeader);
  if (extra) std::memcpy(ad.data() + sizeof kHeader, entropy->pbData, extra);
  return ad;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR, DATA_BLOB* entropy, void*, void*, DWORD, DATA_BLOB* out) {
  if (!in || !out || (in->cbData && !in->pbData) || in->cbData > 0x10000000u) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  out->cbData = 0;
  out->pbData = nullptr;
  Key key;
  if (!Subkeys(key, kAeadKey)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const size_t size = ze::protect::kProtectOverhead + in->cbData;
  BYTE* p = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(p, kHeader, sizeof kHeader);
  BYTE* nonce = p + sizeof kHeader;
  randombytes_buf(nonce, kNonceBytes);
  const std::vector<BYTE> ad = AdditionalData(entropy);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &written, in->pbData, in->cbData, ad.data(),
                                             ad.size(), nullptr, nonce, key.bytes);
  out->cbData = static_cast<DWORD>(sizeof kHeader + kNonceBytes + written);
  out->pbData = p;
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, void*, void*, DWORD,
                        DATA_BLOB* out) {
  if (description) *description = nullptr;
  if (!in || !out || (in->cbData && !in->pbData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  out->cbData = 0;
  out->pbData = nullptr;
  if (in->cbData < ze::protect::kProtectOverhead || std::memcmp(in->pbData, kHeader, sizeof kHeader) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  Key key;
  if (!Subkeys(key, kAeadKey)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const BYTE* nonce = in->pbData + sizeof kHeader;
  const BYTE* cipher = nonce + kNonceBytes;
  const size_t cipherBytes = in->cbData - sizeof kHeader - kNonceBytes;
  const size_t plainBytes = cipherBytes - kTagBytes;
  BYTE* p = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, plainBytes ? plainBytes : 1));
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const std::vector<BYTE> ad = AdditionalData(entropy);
  unsigned long long got = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(p, &got, nullptr, cipher, cipherBytes, ad.data(), ad.size(), nonce,
                                                 key.bytes) != 0) {
    LocalFree(p);
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  out->cbData = static_cast<DWORD>(got);
  out->pbData = p;
  return TRUE;
}

void SecureZeroMemory(void* memory, SIZE_T bytes) {
  if (memory && bytes) sodium_memzero(memory, bytes);
}

namespace ze::protect {

bool IsProtectedForm(const BYTE* bytes, size_t n) {
  return bytes && n >= kProtectOverhead && std::memcmp(bytes, kHeader, sizeof kHeader) == 0;
}

std::string UserKeyFile() {
  std::string folder = KeyFolder();
  return folder.empty() ? folder : folder + "/protect.key";
}

bool SealFixedField(const BYTE* plain, size_t n, BYTE* sealed) {
  if (!plain || !sealed) return false;
  Key mac, stream;
  if (!Subkeys(mac, kFixedMacKey, &stream, kFixedStreamKey)) return false;
  BYTE* tag = sealed;
  crypto_generichash(tag, kFixedOverhead, plain, n, mac.bytes, sizeof mac.bytes);
  BYTE nonce[crypto_stream_xchacha20_NONCEBYTES];
  static_assert(sizeof nonce == kFixedOverhead + sizeof kFixedNonceTail);
  std::memcpy(nonce, tag, kFixedOverhead);
  std::memcpy(nonce + kFixedOverhead, kFixedNonceTail, sizeof kFixedNonceTail);
  crypto_stream_xchacha20_xor(sealed + kFixedOverhead, plain, n, nonce, stream.bytes);
  return true;
}

bool OpenFixedField(const BYTE* sealed, size_t n, BYTE* plain) {
  if (!sealed || !plain || n < kFixedOverhead) return false;
  const size_t bytes = n - kFixedOverhead;
  Key mac, stream;
  if (!Subkeys(mac, kFixedMacKey, &stream, kFixedStreamKey)) {
    sodium_memzero(plain, bytes);
    return false;
  }
  BYTE nonce[crypto_stream_xchacha20_NONCEBYTES];
  std::memcpy(nonce, sealed, kFixedOverhead);
  std::memcpy(nonce + kFixedOverhead, kFixedNonceTail, sizeof kFixedNonceTail);
  crypto_stream_xchacha20_xor(plain, sealed + kFixedOverhead, bytes, nonce, stream.bytes);
  BYTE tag[kFixedOverhead];
  crypto_generichash(tag, sizeof tag, plain, bytes, mac.bytes, sizeof mac.bytes);
  if (crypto_verify_16(tag, sealed) != 0) {
    sodium_memzero(plain, bytes);
    return false;
  }
  return true;
}

}  // namespace ze::protect

// The SNMP session over net-snmp's single-session API. All calls into one
// net-snmp session are made under the session's lock; the reader thread
// waits in select with a pipe that wakes it for new requests and for close.

#include "platform/net/snmp_session.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace ze::net {

bool ParseOid(const std::string& text, std::vector<uint32_t>& parts) {
  parts.clear();
  size_t i = text.size() && text[0] == '.' ? 1 : 0;
  if (i >= text.size()) return false;
  while (i < text.size()) {
    uint64_t v = 0;
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + static_cast<uint64_t>(text[i] - '0');
      if (v > 0xFFFFFFFFu) return false;
      ++i;
    }
    if (i == start || parts.size() >= 128) return false;
    parts.push_back(static_cast<uint32_t>(v));
    if (i < text.size()) {
      if (text[i] != '.' || i + 1 == text.size()) return false;
      ++i;
    }
  }
  return parts.size() >= 2;
}

namespace {

std::once_flag library_once;

void InitLibrary() {
  std::call_once(library_once, [] {
    // No configuration files, no persistent state and no MIB files: the
    // session speaks numeric OIDs only, and snmp_sess_init sets up the
    // transports itself (init_snmp would read the MIB files).
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
  });
}

std::string OidText(const oid* name, size_t length) {
  std::string s;
  for (size_t i = 0; i < length; ++i) {
    if (i) s.push_back('.');
    s += std::to_string(name[i]);
  }
  return s;
}

SnmpValue ValueOf(const netsnmp_variable_list* v) {
  SnmpValue out;
  out.oid = OidText(v->name, v->name_length);
  out.type = v->type;
  switch (v->type) {
    case ASN_OCTET_STR:
    case ASN_OPAQUE:
      if (v->val.string) out.bytes.assign(reinterpret_cast<const char*>(v->val.string), v->val_len);
      break;
    case ASN_INTEGER:
      if (v->val.integer) out.bytes = std::to_string(*v->val.integer);
      break;
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
      if (v->val.integer) out.bytes = std::to_string(static_cast<uint32_t>(*v->val.integer));
      break;
    default:  // NULL, exceptions and the rest carry no value here
      break;
  }
  return out;
}

class NetSnmpSession final : public SnmpSession {
 public:
  NetSnmpSession(void* handle, int wake_read, int wake_write)
      : handle_(handle), wake_read_(wake_read), wake_write_(wake_write) {
    reader_ = std::thread([this] { Run(); });
  }
  ~NetSnmpSession() override { Close(); }

  bool Send(int pdu_type, const std::vector<std::string>& oids, Callback done) override {
    if (pdu_type != kSnmpGet && pdu_type != kSnmpGetNext) return false;
    netsnmp_pdu* pdu = snmp_pdu_create(pdu_type == kSnmpGet ? SNMP_MSG_GET : SNMP_MSG_GETNEXT);
    if (!pdu) return false;
    for (const std::string& text : oids) {
      std::vector<uint32_t> parts;
      if (!ParseOid(text, parts)) {
        snmp_free_pdu(pdu);
        return false;
      }
      std::vector<oid> name(parts.begin(), parts.end());
      snmp_add_null_var(pdu, name.data(), name.size());
    }
    std::lock_guard<std::mutex> lock(lock_);
    if (closed_) {
      snmp_free_pdu(pdu);
      return false;
    }
    int id = pdu->reqid;
    pending_[id] = std::move(done);
    if (snmp_sess_async_send(handle_, pdu, &NetSnmpSession::OnPdu, this) == 0) {
      pending_.erase(id);
      snmp_free_pdu(pdu);
      return false;
    }
    Wake();
    return true;
  }

  void Close() override {
    {
      std::lock_guard<std::mutex> lock(lock_);
      if (closed_) return;
      closed_ = true;
      Wake();
    }
    if (reader_.joinable()) reader_.join();
    std::map<int, Callback> dropped;
    std::vector<Done> ready;
    {
      std::lock_guard<std::mutex> lock(lock_);
      snmp_sess_close(handle_);  // may answer some requests itself (timed out)
      handle_ = nullptr;
      dropped.swap(pending_);
      ready.swap(done_);
    }
    for (Done& d : ready) d.callback(d.reply.get());
    for (auto& [id, done] : dropped) done(nullptr);
    close(wake_read_);
    close(wake_write_);
  }

 private:
  // Called by net-snmp under lock_ (from snmp_sess_read or
  // snmp_sess_timeout on the reader thread): the callback is taken out and
  // run once the lock is left.
  static int OnPdu(int operation, netsnmp_session*, int reqid, netsnmp_pdu* pdu, void* magic) {
    auto* self = static_cast<NetSnmpSession*>(magic);
    auto it = self->pending_.find(reqid);
    if (it == self->pending_.end()) return 1;
    Done d{std::move(it->second), nullptr};
    self->pending_.erase(it);
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu) {
      d.reply = std::make_unique<SnmpReply>();
      d.reply->error_status = static_cast<int32_t>(pdu->errstat);
      d.reply->error_index = static_cast<int32_t>(pdu->errindex);
      for (netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable) d.reply->values.push_back(ValueOf(v));
    }
    self->done_.push_back(std::move(d));
    return 1;
  }

  void Wake() {
    char b = 1;
    [[maybe_unused]] ssize_t n = write(wake_write_, &b, 1);
  }

  void Run() {
    for (;;) {
      fd_set fds;
      FD_ZERO(&fds);
      int nfds = 0, block = 1;
      timeval tv{}, *tvp = &tv;
      {
        std::lock_guard<std::mutex> lock(lock_);
        if (closed_) return;
        snmp_sess_select_info(handle_, &nfds, &fds, &tv, &block);
      }
      if (block) tvp = nullptr;  // nothing outstanding
      FD_SET(wake_read_, &fds);
      if (wake_read_ + 1 > nfds) nfds = wake_read_ + 1;
      int n = select(nfds, &fds, nullptr, nullptr, tvp);
      std::vector<Done> ready;
      {
        std::lock_guard<std::mutex> lock(lock_);
        if (closed_) return;
        if (n > 0 && FD_ISSET(wake_read_, &fds)) {
          char buf[64];
          while (read(wake_read_, buf, sizeof buf) > 0) {
          }
          FD_CLR(wake_read_, &fds);
        }
        if (n > 0)
          snmp_sess_read(handle_, &fds);
        else if (n == 0)
          snmp_sess_timeout(handle_);
        ready.swap(done_);
      }
      for (Done& d : ready) d.callback(d.reply.get());
    }
  }

  struct Done {
    Callback callback;
    std::unique_ptr<SnmpReply> reply;
  };

  std::mutex lock_;
  void* handle_;
  int wake_read_, wake_write_;
  bool closed_ = false;
  std::map<int, Callback> pending_;
  std::vector<Done> done_;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<SnmpSession> SnmpSession::Open(const std::string& target, const std::string& community,
                                               int timeout_ms, int retries) {
  InitLibrary();
  netsnmp_session settings;
  snmp_sess_init(&settings);
  settings.version = SNMP_VERSION_1;
  std::string peer = "udp:" + target;
  settings.peername = peer.data();
  std::string c = community;
  settings.community = reinterpret_cast<u_char*>(c.data());
  settings.community_len = c.size();
  settings.timeout = static_cast<long>(timeout_ms > 0 ? timeout_ms : 1000) * 1000L;
  settings.retries = retries < 0 ? 0 : retries;
  void* handle = snmp_sess_open(&settings);
  if (!handle) return nullptr;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    snmp_sess_close(handle);
    return nullptr;
  }
  return std::make_unique<NetSnmpSession>(handle, wake[0], wake[1]);
}

}  // namespace ze::net

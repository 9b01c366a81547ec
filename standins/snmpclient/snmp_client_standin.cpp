// Stand-in of the maker's SNMP client module: sessions of SNMP v1 requests
// over platform/net, each reply handed to the message's completion as the
// records of snmpc_records.h.
//
// Settings, from ZRHCWNXS.ini beside the module, section [Client]:
// Community (default "public"), TimeoutMs (default: the message's interval
// value), Retries (default: the message's wait value divided by the
// interval, less one).

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/net/snmp_session.h"
#include "platform/strings/wide.h"
#include "standins/snmpclient/snmpc_records.h"

namespace {

// A timeout of 0 and a retry count of -1 mean "not set", and ZepSnmpc_PostSnmpMessage then derives
// the value from the message. Retries = 0 in the file is a real setting (send once), while
// TimeoutMs = 0 is not.
struct Settings {
  std::string community = "public";
  int timeout_ms = 0;
  int retries = -1;
};

struct Client {
  Settings settings;
  // Entries stay until the port is closed, so later posts with the same address and timing reuse
  // the session.
  std::map<std::string, std::unique_ptr<ze::net::SnmpSession>> targets;  // by address and timing
};

// Guards the client map, next_session and every client's targets.
std::mutex clients_lock;
std::map<int, std::shared_ptr<Client>>& Clients() {
  static std::map<int, std::shared_ptr<Client>> c;
  return c;
}
int next_session = 1;

Settings ReadSettings() {
  Settings s;
  WCHAR path[1024];
  // On failure n is 0, the path is empty and the defaults are returned. A path too long for the
  // buffer is cut, and n is then 1024, still within it.
  DWORD n = GetModuleFileNameW(ZE_THIS_MODULE(), path, 1024);
  std::u16string file(path, n);
  size_t cut = file.find_last_of(u'\\');
  if (cut == std::u16string::npos) return s;
  file = file.substr(0, cut) + u"\\ZRHCWNXS.ini";
  WCHAR text[256];
  GetPrivateProfileStringW(u"Client", u"Community", u"public", text, 256, file.c_str());
  s.community = ze::Utf16ToUtf8(text);
  s.timeout_ms = static_cast<int>(GetPrivateProfileIntW(u"Client", u"TimeoutMs", 0, file.c_str()));
  // The call returns an unsigned number; the cast turns the default back into -1.
  s.retries = static_cast<int>(GetPrivateProfileIntW(u"Client", u"Retries", -1, file.c_str()));
  return s;
}

// The reply records live for the completion call only.
void Complete(SnmpcCompletion completion, void* context, const std::string& address, DWORD pdu_type,
              const ze::net::SnmpReply* reply) {
  if (!reply) {
    completion(context, nullptr);
    return;
  }
  std::vector<std::string> oids;
  std::vector<SnmpcVariable> vars(reply->values.size());
  // The records point into these strings. Without the reserve, growth could move them and leave
  // earlier oid pointers dangling.
  oids.reserve(reply->values.size());
  for (size_t i = 0; i < reply->values.size(); ++i) {
    const ze::net::SnmpValue& v = reply->values[i];
    oids.push_back(v.oid);
    vars[i].oid = oids.back().data();
    vars[i].type = v.type;
    vars[i].length = static_cast<DWORD>(v.bytes.size());
    // Points into the reply's own bytes, no copy; an empty value becomes null with length 0.
    vars[i].value = v.bytes.empty() ? nullptr : reinterpret_cast<BYTE*>(const_cast<char*>(v.bytes.data()));
  }
  SnmpcMessage m{};
  m.address = address.c_str();
  m.pdu_type = pdu_type;
  m.error_status = static_cast<DWORD>(reply->error_status);
  m.variable_count = static_cast<DWORD>(vars.size());
  m.variables = vars.empty() ? nullptr : vars.data();
  m.completion = completion;
  m.context = context;
  // The message, its variables and the OID texts end with this call, so a completion must copy
  // what it keeps.
  completion(context, &m);
}

}  // namespace

extern "C" ZE_EXPORT int ZepSnmpc_OpenPort(int, int) {
  auto client = std::make_shared<Client>();
  // Read once per port and before the lock: a changed file takes effect at the next open.
  client->settings = ReadSettings();
  std::lock_guard<std::mutex> lock(clients_lock);
  int id = next_session++;
  Clients()[id] = client;
  return id;
}

extern "C" ZE_EXPORT int ZepSnmpc_PostSnmpMessage(int session, SnmpcMessage* m) {
  if (!m || !m->address || !m->completion || !m->variables || m->variable_count == 0) return kSnmpcBadMessage;
  if (m->variable_count > kSnmpcMaxVariables) return kSnmpcTooBig;
  if (m->pdu_type == kSnmpcSet) return kSnmpcUnsupported;
  if (m->pdu_type != kSnmpcGet && m->pdu_type != kSnmpcGetNext) return kSnmpcBadMessage;
  std::vector<std::string> oids;
  for (DWORD i = 0; i < m->variable_count; ++i) {
    std::vector<uint32_t> parts;
    // Parsing only validates here; the numbers are dropped and the text is what gets sent.
    if (!m->variables[i].oid || !ze::net::ParseOid(m->variables[i].oid, parts)) return kSnmpcBadVariable;
    oids.emplace_back(m->variables[i].oid);
  }
  // Held through Send, so ZepSnmpc_ClosePort cannot remove the client halfway through a post.
  std::lock_guard<std::mutex> lock(clients_lock);
  auto it = Clients().find(session);
  if (it == Clients().end()) return kSnmpcBadSession;
  Client& c = *it->second;
  // The fallback also keeps the division below from dividing by zero.
  int interval = m->time_interval ? static_cast<int>(m->time_interval) : 1000;
  int timeout = c.settings.timeout_ms > 0 ? c.settings.timeout_ms : interval;
  // A wait of 3000 at an interval of 1000 gives 3000 / 1000 - 1 = 2 retries; a wait of 500 gives
  // -1, raised to 0.
  int retries = c.settings.retries >= 0 ? c.settings.retries
                                        : std::max(0, static_cast<int>(m->time_wait) / interval - 1);
  std::string address = m->address;
  std::string key = address + "/" + std::to_string(timeout) + "/" + std::to_string(retries);
  auto& target = c.targets[key];
  if (!target) target = ze::net::SnmpSession::Open(address, c.settings.community, timeout, retries);
  if (!target) {
    // The lookup above inserted an empty entry, which ZepSnmpc_ClosePort would dereference.
    c.targets.erase(key);
    return kSnmpcNoTarget;
  }
  // Copied out so that the reply handler needs nothing from the caller's message.
  SnmpcCompletion completion = m->completion;
  void* context = m->context;
  DWORD pdu_type = m->pdu_type;
  bool sent = target->Send(pdu_type == kSnmpcGet ? ze::net::kSnmpGet : ze::net::kSnmpGetNext, oids,
                           [completion, context, address, pdu_type](const ze::net::SnmpReply* reply) {
                             Complete(completion, context, address, pdu_type, reply);
                           });
  return sent ? 0 : kSnmpcSendFailed;
}

// Every request still open is answered with null before this returns; no
// completion runs afterwards.
extern "C" ZE_EXPORT int ZepSnmpc_ClosePort(int session) {
  std::shared_ptr<Client> client;
  {
    std::lock_guard<std::mutex> lock(clients_lock);
    auto it = Clients().find(session);
    if (it == Clients().end()) return 0;
    client = it->second;
    // Removed first, so new posts get kSnmpcBadSession; the local pointer keeps the client alive.
    Clients().erase(it);
  }
  // Runs without the lock, so a completion called during Close can call back into this module
  // without deadlock.
  for (auto& [key, target] : client->targets) target->Close();
  return 1;
}

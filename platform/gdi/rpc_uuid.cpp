/*
 * Fills a UUID from four 32-bit random draws, one caller at a time, then fixes its version and
 * variant bits.
 */
#include "platform/gdi/rpc_uuid.h"

#include <mutex>
#include <random>

RPC_STATUS UuidCreate(UUID* uuid) {
  if (!uuid) return RPC_S_UUID_NO_ADDRESS;
  static std::mutex lock;
  static std::random_device device;
  std::lock_guard<std::mutex> hold(lock);
  uint32_t words[4];
  for (auto& w : words) w = device();
  uuid->Data1 = words[0];
  uuid->Data2 = static_cast<WORD>(words[1]);
  // The top four bits become version 4: 0xABCD turns into 0x4BCD.
  uuid->Data3 = static_cast<WORD>(((words[1] >> 16) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 4; ++i) {
    uuid->Data4[i] = static_cast<BYTE>(words[2] >> (8 * i));
    uuid->Data4[4 + i] = static_cast<BYTE>(words[3] >> (8 * i));
  }
  // The top two bits become 10, the standard variant: 0xFF turns into 0xBF.
  uuid->Data4[0] = static_cast<BYTE>((uuid->Data4[0] & 0x3F) | 0x80);
  return RPC_S_OK;
}

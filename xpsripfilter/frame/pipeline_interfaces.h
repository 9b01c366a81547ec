#pragma once
// PRIVATE SHIM until the platform's print-pipeline interfaces land: the
// Windows declarations this filter calls, nothing more.

#include "platform/com/unknown.h"

struct IPrintWriteStream : IUnknown {
  ZE_INTERFACE_IID(0x65BB7F1B, 0x371E, 0x4571, 0x8A, 0xC7, 0x91, 0x2F, 0x51, 0x0C, 0x1A, 0x38);
  virtual HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG count, ULONG* written) = 0;
  virtual void STDMETHODCALLTYPE Close() = 0;
};

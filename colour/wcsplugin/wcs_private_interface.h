#pragma once
// The interface by which two device models of this family recognise each
// other inside one colour transform.

#include "platform/base/types.h"
#include "platform/com/unknown.h"

struct IZepDeviceModelPrivateInterface : IUnknown {
  ZE_INTERFACE_IID(0x5B4C1E4A, 0x790A, 0x4D80, 0x8A, 0xFA, 0xE4, 0xA5, 0xAC, 0x50, 0xFE, 0x1F);
  virtual HRESULT STDMETHODCALLTYPE ZepPrivateMethod() = 0;
};

#pragma once
// The JBIG encoder module as the filter loaded it by name: its handle, the
// three entry points and the encoder state of the job. The filter loads and
// unloads it; the page output encodes its bands through it.

#include "platform/base/types.h"

namespace zepxps {

class COutputBuffer;

struct JbigModule {
  DWORD active = 0;
  DWORD plane = 0;
  HANDLE encoders[4] = {};
  HMODULE module = nullptr;
  void* init_encode = nullptr;  // JBIGlibInitEncode
  void* do_encode = nullptr;    // JBIGlibDoEncode
  void* end_encode = nullptr;   // JBIGlibEndEncode
  COutputBuffer* out = nullptr;
};

}  // namespace zepxps

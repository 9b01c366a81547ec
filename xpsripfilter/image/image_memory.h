// Line and plane memory of the image pipeline: blocks of the shared image
// memory (engine pool 11), taken and returned under its lock.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer_memory.h"

// Uncleared; 0, or E_POINTER when the pool hands out nothing. The pool
// packs blocks without alignment; line tables and wide samples want it, so
// each block starts on 16 bytes (the pool frees a block by any address in
// it, and its large blocks are page-aligned already).
inline HRESULT AllocImageMemoryRaw(void** out, SIZE_T size)
{
    constexpr SIZE_T kAlign = 16;
    BYTE* p = static_cast<BYTE*>(AllocImageMemoryBlock((size == 0 ? 1 : size) + kAlign - 1));
    if (p != nullptr) p += (kAlign - reinterpret_cast<uintptr_t>(p) % kAlign) % kAlign;
    *out = p;
    return p != nullptr ? S_OK : E_POINTER;
}

// Zero-filled, else as AllocImageMemoryRaw.
inline HRESULT AllocImageMemory(void** out, SIZE_T size)
{
    const HRESULT hr = AllocImageMemoryRaw(out, size);
    // Pool blocks are reused after their arena empties, so they come dirty.
    if (hr == S_OK) std::memset(*out, 0, size);
    return hr;
}

template <class T>
HRESULT AllocImageMemory(T** out, SIZE_T size)
{
    void* p = nullptr;
    const HRESULT hr = AllocImageMemory(&p, size);
    *out = static_cast<T*>(p);
    return hr;
}

template <class T>
HRESULT AllocImageMemoryRaw(T** out, SIZE_T size)
{
    void* p = nullptr;
    const HRESULT hr = AllocImageMemoryRaw(&p, size);
    *out = static_cast<T*>(p);
    return hr;
}

template <class T>
void FreeImageMemory(T** block)
{
    FreeImageMemoryBlock(const_cast<void*>(static_cast<const void*>(*block)));
    *block = nullptr;
}

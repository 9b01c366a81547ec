// Line and plane memory of the image pipeline: blocks of the shared image
// memory (engine pool 11), taken and returned under its lock.
#pragma once

#include <cstring>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer_memory.h"

// Zero-filled; 0, or E_POINTER when the pool hands out nothing.
inline HRESULT AllocImageMemoryRaw(void** out, SIZE_T size)
{
    *out = AllocImageMemoryBlock(size == 0 ? 1 : size);
    return *out != nullptr ? S_OK : E_POINTER;
}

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

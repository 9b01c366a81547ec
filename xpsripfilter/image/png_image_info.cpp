/*
 * Keeps the additional information of a PNG decode as a list of keyed entries, each owning a
 * C-heap block. AddEntry takes a block over, GetData and CopyEntryData hand out copies, and
 * TakeValue removes an entry and gives its block away. Lookups go through Find, which counts the
 * entries of one key from 1 in list order. Blocks handed out belong to the caller, who releases
 * them with free.
 */
#include "xpsripfilter/image/png_image_info.h"

#include <cstring>
#include <new>

namespace {

bool IsRepeatableKey(int key) { return key == kPngKeyIccProfile || (key >= 48 && key <= 51); }

}  // namespace

int PngImageAddData::Clone(PDLCloneableObject** out)
{
    *out = nullptr;
    // At least one byte is requested, because malloc(0) may return null and an empty entry would
    // then look like a failed allocation.
    auto* copy = static_cast<BYTE*>(std::malloc(size == 0 ? 1 : size));
    if (copy == nullptr) return kImageDecodeNoBuffer;
    if (size > 0) std::memcpy(copy, data, size);
    auto* entry = new (std::nothrow) PngImageAddData(key, size, copy);
    if (entry == nullptr) {
        std::free(copy);
        return kImageDecodeNoObject;
    }
    *out = entry;
    return 1;
}

PngImageAddData* PngImageAdditionalInfo::Find(int key, int n)
{
    if (key < 0 || n <= 0) return nullptr;
    int seen = 0;
    for (size_t i = 0; i < entries_.Count(); ++i) {
        auto* entry = static_cast<PngImageAddData*>(entries_.At(i));
        // The counter moves only when the key matches, so n = 2 means the second entry of this
        // key, not the second in the list.
        if (entry->key == key && ++seen == n) return entry;
    }
    return nullptr;
}

int PngImageAdditionalInfo::CountEntries(int key)
{
    int count = 0;
    for (size_t i = 0; i < entries_.Count(); ++i)
        if (static_cast<PngImageAddData*>(entries_.At(i))->key == key) ++count;
    return count;
}

int PngImageAdditionalInfo::GetValue(int key, int n, int* value)
{
    *value = 0;
    // The value reported for an entry is its byte count, which tells a caller how much GetData
    // will return.
    const PngImageAddData* entry = Find(key, IsRepeatableKey(key) ? n : 1);
    if (entry == nullptr) return 0;
    *value = static_cast<int>(entry->size);
    return 1;
}

int PngImageAdditionalInfo::GetData(int key, int n, BYTE** data)
{
    *data = nullptr;
    PngImageAddData* entry = Find(key, IsRepeatableKey(key) ? n : 1);
    if (entry == nullptr) return 0;
    PDLCloneableObject* copy = nullptr;
    const int result = entry->Clone(&copy);
    if (result != 1) return result;
    auto* cloned = static_cast<PngImageAddData*>(copy);
    *data = cloned->data;
    // The caller now owns the block; without clearing the pointer, the entry's destructor would
    // free it.
    cloned->data = nullptr;
    delete cloned;
    return 1;
}

int PngImageAdditionalInfo::TakeValue(int key, int n, BYTE** data)
{
    if (!IsRepeatableKey(key)) return 0;
    PngImageAddData* entry = Find(key, n);
    if (entry == nullptr) return 0;
    // Later entries of the key move up by one, so repeated calls with n = 1 drain them in order.
    // The entry is still used after this call, so Remove must only unlink it.
    entries_.Remove(entry);
    *data = entry->data;
    entry->data = nullptr;
    delete entry;
    return 1;
}

int PngImageAdditionalInfo::AddEntry(BYTE* data, DWORD size, int key)
{
    if (data == nullptr) return 0;
    auto* entry = new (std::nothrow) PngImageAddData(key, size, data);
    if (entry == nullptr) return kImageDecodeNoObject;
    try {
        entries_.Append(entry);
    } catch (const std::bad_alloc&) {
        // Detaches the block before the delete, since on failure the caller still owns data and
        // may free it.
        entry->data = nullptr;
        delete entry;
        return kImageDecodeNoObject;
    }
    return 1;
}

// Copies the keyed entries only; the palette and the header values of the new list keep their
// defaults. The result is all or nothing: one failed entry discards the partial list and leaves
// *copy null.
int PngImageAdditionalInfo::Clone(IDecodedImageAdditionalInfo** copy)
{
    *copy = nullptr;
    auto* list = new (std::nothrow) PngImageAdditionalInfo;
    if (list == nullptr) return kImageDecodeNoObject;
    for (size_t i = 0; i < entries_.Count(); ++i) {
        PDLCloneableObject* entry = nullptr;
        int result = entries_.At(i)->Clone(&entry);
        if (result == 1) {
            try {
                list->entries_.Append(entry);
            } catch (const std::bad_alloc&) {
                delete entry;
                result = kImageDecodeNoObject;
            }
        }
        if (result != 1) {
            delete list;
            return result;
        }
    }
    *copy = list;
    return 1;
}

int PngImageAdditionalInfo::CopyEntryData(int key, int n, BYTE** out)
{
    *out = nullptr;
    const PngImageAddData* entry = Find(key, n);
    // A result of 0 covers both a missing entry and a failed allocation. BeginImage tells them
    // apart by calling GetEntrySize first.
    if (entry == nullptr) return 0;
    auto* copy = static_cast<BYTE*>(std::malloc(entry->size == 0 ? 1 : entry->size));
    if (copy == nullptr) return 0;
    if (entry->size > 0) std::memcpy(copy, entry->data, entry->size);
    *out = copy;
    return 1;
}

int PngImageAdditionalInfo::GetEntrySize(int key, int n, DWORD* out)
{
    const PngImageAddData* entry = Find(key, n);
    if (entry == nullptr) return 0;
    *out = entry->size;
    return 1;
}

// The allocation does not throw, so additional may be null and has to be tested before use, as the
// two methods below do.
PngImageInfo::PngImageInfo() : additional(new (std::nothrow) PngImageAdditionalInfo) {}

int PngImageInfo::CloneAdditionalInfo(IDecodedImageAdditionalInfo** copy)
{
    *copy = nullptr;
    if (additional == nullptr) return kImageDecodeNoObject;
    return additional->Clone(copy);
}

int PngImageInfo::AddAdditionalEntry(BYTE* data, DWORD size, int key)
{
    if (additional == nullptr) return kImageDecodeNoObject;
    return additional->AddEntry(data, size, key);
}

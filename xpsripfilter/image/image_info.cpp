/*
 * Keeps data blocks under integer keys, several per key, and hands them out by key and position.
 * Lookups go through Find, and results are 1, 0 for no match, or a negative allocation failure. An
 * entry frees its block when deleted, so methods that pass a block out first null the entry's
 * pointer.
 */
#include "xpsripfilter/image/image_info.h"

#include <cstdlib>
#include <cstring>
#include <new>

ImageKeyedEntry::~ImageKeyedEntry() { std::free(data); }

int ImageKeyedEntry::Clone(PDLCloneableObject** out) {
  *out = nullptr;
  // Size 0 still yields a block, so null means only that memory ran out.
  BYTE* copy = static_cast<BYTE*>(AllocZeroedBytes(size));
  if (!copy) return -1;
  if (size) std::memcpy(copy, data, size);
  auto* entry = new (std::nothrow) ImageKeyedEntry(key, size, copy);
  if (!entry) {
    std::free(copy);
    return -2;
  }
  *out = entry;
  return 1;
}

ImageKeyedEntry* ImageKeyedList::Find(int key, int n) const {
  if (key < 0 || n <= 0) return nullptr;
  for (size_t i = 0; i < entries_->Count(); ++i) {
    auto* e = static_cast<ImageKeyedEntry*>(entries_->At(i));
    // n drops only on a key match: with keys 5, 7, 5, Find(5, 2) returns the third entry.
    if (e->key == key && --n == 0) return e;
  }
  return nullptr;
}

int ImageKeyedList::CountEntries(int key) {
  int count = 0;
  for (size_t i = 0; i < entries_->Count(); ++i) count += static_cast<ImageKeyedEntry*>(entries_->At(i))->key == key;
  return count;
}

// The value reported is the entry's size field, not its bytes.
int ImageKeyedList::GetValue(int key, int n, int* out) {
  *out = 0;
  const ImageKeyedEntry* e = Find(key, n);
  if (!e) return 0;
  *out = static_cast<int>(e->size);
  return 1;
}

int ImageKeyedList::GetData(int key, int n, BYTE** out) {
  *out = nullptr;
  ImageKeyedEntry* e = Find(key, n);
  if (!e) return 0;
  PDLCloneableObject* copy = nullptr;
  int result = e->Clone(&copy);
  if (result != 1) return result;
  auto* entry = static_cast<ImageKeyedEntry*>(copy);
  *out = entry->data;
  // The copied block now belongs to the caller, who releases it with free().
  entry->data = nullptr;
  delete entry;
  return 1;
}

int ImageKeyedList::TakeValue(int key, int n, BYTE** out) {
  if (ClearsOutOnMissingTake()) *out = nullptr;
  ImageKeyedEntry* e = Find(key, n);
  if (!e) return 0;
  *out = e->data;
  e->data = nullptr;
  // Remove only unlinks, so the delete follows. Later entries of the key move down by one.
  entries_->Remove(e);
  delete e;
  return 1;
}

int ImageKeyedList::AddEntry(BYTE* data, DWORD size, int key) {
  if (!data) return 0;
  auto* entry = new (std::nothrow) ImageKeyedEntry(key, size, data);
  if (!entry) return -2;
  try {
    entries_->Append(entry);
  } catch (const std::bad_alloc&) {
    entry->data = nullptr;  // the caller still owns the block
    delete entry;
    return -2;
  }
  return 1;
}

int ImageKeyedList::Clone(IDecodedImageAdditionalInfo** out) {
  *out = nullptr;
  std::unique_ptr<ImageKeyedList> copy(NewEmpty());
  if (!copy) return -2;
  AdditionalInfoList* entries = nullptr;
  int result = entries_->Clone(&entries);
  if (result != 1) return result;
  // Replaces the new object's own list, which NewEmpty created with the matching derived type.
  copy->entries_.reset(entries);
  *out = copy.release();
  return 1;
}

ImageKeyedList* JpegDecAppInfo::NewEmpty() const { return new (std::nothrow) JpegDecAppInfo(); }
ImageKeyedList* TiffAdditionalInfo::NewEmpty() const { return new (std::nothrow) TiffAdditionalInfo(); }

#include "xpsripfilter/image/image_info.h"

#include <cstdlib>
#include <cstring>
#include <new>

ImageKeyedEntry::~ImageKeyedEntry() { std::free(data); }

int ImageKeyedEntry::Clone(PDLCloneableObject** out) const {
  *out = nullptr;
  BYTE* copy = static_cast<BYTE*>(std::malloc(size ? size : 1));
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

ImageKeyedEntry* ImageKeyedList::Find(int key, int n, size_t* index) const {
  if (key < 0 || n <= 0) return nullptr;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->key == key && --n == 0) {
      if (index) *index = i;
      return entries_[i].get();
    }
  }
  return nullptr;
}

int ImageKeyedList::CountEntries(int key) const {
  int count = 0;
  for (const auto& e : entries_) count += (e->key == key);
  return count;
}

int ImageKeyedList::GetValue(int key, int n, DWORD* out) const {
  *out = 0;
  const ImageKeyedEntry* e = Find(key, n, nullptr);
  if (!e) return 0;
  *out = e->size;
  return 1;
}

int ImageKeyedList::GetData(int key, int n, BYTE** out) const {
  *out = nullptr;
  const ImageKeyedEntry* e = Find(key, n, nullptr);
  if (!e) return 0;
  PDLCloneableObject* copy = nullptr;
  int result = e->Clone(&copy);
  if (result != 1) return result;
  auto* entry = static_cast<ImageKeyedEntry*>(copy);
  *out = entry->data;
  entry->data = nullptr;
  delete entry;
  return 1;
}

int ImageKeyedList::TakeValue(int key, int n, BYTE** out) {
  if (ClearsOutOnMissingTake()) *out = nullptr;
  size_t index = 0;
  ImageKeyedEntry* e = Find(key, n, &index);
  if (!e) return 0;
  *out = e->data;
  e->data = nullptr;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return 1;
}

int ImageKeyedList::AddEntry(BYTE* data, DWORD size, int key) {
  if (!data) return 0;
  auto* entry = new (std::nothrow) ImageKeyedEntry(key, size, data);
  if (!entry) return -2;
  try {
    entries_.emplace_back(entry);
  } catch (const std::bad_alloc&) {
    entry->data = nullptr;  // the caller still owns the block
    delete entry;
    return -2;
  }
  return 1;
}

int ImageKeyedList::Clone(IDecodedImageAdditionalInfo** out) const {
  *out = nullptr;
  std::unique_ptr<ImageKeyedList> copy(NewEmpty());
  if (!copy) return -2;
  for (const auto& e : entries_) {
    PDLCloneableObject* entry = nullptr;
    int result = e->Clone(&entry);
    if (result != 1) return result;
    try {
      copy->entries_.emplace_back(static_cast<ImageKeyedEntry*>(entry));
    } catch (const std::bad_alloc&) {
      delete entry;
      return -2;
    }
  }
  *out = copy.release();
  return 1;
}

ImageKeyedList* JpegDecAppInfo::NewEmpty() const { return new (std::nothrow) JpegDecAppInfo(); }
ImageKeyedList* TiffAdditionalInfo::NewEmpty() const { return new (std::nothrow) TiffAdditionalInfo(); }

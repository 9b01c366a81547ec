#include "xpsplugin/modeldata/xps_layout.h"

#include <algorithm>
#include <cstring>

namespace {

// The members both layouts share, by name; `Slot` converts a reference slot.
template <class From, class To, class Slot>
void CopyCaps(const From& f, To& t, Slot slot) {
  std::memset(&t, 0, sizeof t);
  t.infoType = f.infoType;
  t.modelName = f.modelName;
  t.flags = f.flags;
  t.logoBitmapId = f.logoBitmapId;
  t.papers = f.papers;
  t.papersInch = f.papersInch;
  t.papersMm = f.papersMm;
  std::memcpy(t.pad944, f.pad944, sizeof t.pad944);
  t.sources = f.sources;
  t.extraSources = f.extraSources;
  t.media = f.media;
  for (size_t i = 0; i < 32; ++i) {
    slot(f.meshDither[i], t.meshDither[i]);
    slot(f.lineDither[i], t.lineDither[i]);
  }
  t.defaultAvailableMemory = f.defaultAvailableMemory;
  t.pagesPerMinute = f.pagesPerMinute;
  t.modelId = f.modelId;
  t.finisherType = f.finisherType;
  std::memcpy(t.meshEntries, f.meshEntries, sizeof t.meshEntries);
  std::memcpy(t.lineEntries, f.lineEntries, sizeof t.lineEntries);
  std::memcpy(t.qualityTypes, f.qualityTypes, sizeof t.qualityTypes);
  std::memcpy(t.tail, f.tail, std::min(sizeof t.tail, sizeof f.tail));
}

template <class From, class To, class Caps>
void CopyEntry(const From& f, To& t, Caps caps) {
  std::memset(&t, 0, sizeof t);
  t.loaded = f.loaded;
  t.verPaperFile = f.verPaperFile;
  t.verCommonFile = f.verCommonFile;
  t.verDefaultFile = f.verDefaultFile;
  t.verCustomFile = f.verCustomFile;
  std::memcpy(t.zero, f.zero, sizeof t.zero);
  caps(f.caps, t.caps);
  t.defaults = f.defaults;
  std::memcpy(t.substitutions, f.substitutions, sizeof t.substitutions);
  t.substitutionCapacity = f.substitutionCapacity;
  t.limits = f.limits;
  std::memcpy(t.padLimits, f.padLimits, sizeof t.padLimits);
  std::memcpy(t.sourceMasks, f.sourceMasks, sizeof t.sourceMasks);
  std::memcpy(t.paperFlags, f.paperFlags, sizeof t.paperFlags);
  std::memcpy(t.media, f.media, sizeof t.media);
  t.mediaCount = f.mediaCount;
  std::memcpy(t.padMedia, f.padMedia, std::min(sizeof t.padMedia, sizeof f.padMedia));
  caps(f.savedCaps, t.savedCaps);
  t.savedDefaults = f.savedDefaults;
}

void Widen(const ze::Le32& from, ze::Le64& to) { to.set(from.get()); }
void Narrow(const ze::Le64& from, ze::Le32& to) { to.set(static_cast<uint32_t>(from.get())); }

}  // namespace

void XpsWidenCaps(const XpsNarrowModelCaps& from, XpsModelCaps& to) { CopyCaps(from, to, Widen); }
void XpsNarrowCaps(const XpsModelCaps& from, XpsNarrowModelCaps& to) { CopyCaps(from, to, Narrow); }
void XpsWidenEntry(const XpsNarrowModelEntry& from, XpsModelEntry& to) { CopyEntry(from, to, XpsWidenCaps); }
void XpsNarrowEntry(const XpsModelEntry& from, XpsNarrowModelEntry& to) { CopyEntry(from, to, XpsNarrowCaps); }

size_t XpsCapsFileBytes() { return XpsNarrowFamily() ? sizeof(XpsNarrowModelCaps) : sizeof(XpsModelCaps); }
size_t XpsModelCacheFileBytes() {
  return XpsNarrowFamily() ? sizeof(XpsNarrowModelCacheFile) : sizeof(XpsModelCacheFile);
}

#pragma once
// The PostScript driver's side of the settings tree, as small as the tests
// need: document items built from (keyword, public id, options, selection)
// rows with their USERDATA, in one plug-in heap, and a driver callback that
// records each update in order and refuses the keywords it is told to.

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/memory/memory.h"
#include "platform/oemplugin/oem_cui.h"

struct ItemRow {
  const char* keyword;  // null: no PPD feature
  BYTE pub = DMPUB_NONE;
  WORD options = 2;
  LONG sel = 0;
  ULONG_PTR itemId = 0;
  LPWSTR name = nullptr;  // a resource id as a pointer, or a text
};

class DriverItems {
 public:
  explicit DriverItems(const std::vector<ItemRow>& rows) : heap_(HeapCreate(0, 0, 0)) {
    items_.resize(rows.size());
    data_.resize(rows.size());
    types_.resize(rows.size());
    options_.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const ItemRow& r = rows[i];
      data_[i] = USERDATA{sizeof(USERDATA), r.itemId, const_cast<LPSTR>(r.keyword), {}};
      options_[i].resize(r.options);
      for (WORD k = 0; k < r.options; ++k) {
        names_.push_back(u"option " + std::u16string(1, static_cast<char16_t>(u'0' + k % 10)));
        options_[i][k].cbSize = sizeof(OPTPARAM);
        options_[i][k].pData = names_.back().data();
      }
      types_[i] = OPTTYPE{};
      types_[i].cbSize = sizeof(OPTTYPE);
      types_[i].Count = r.options;
      types_[i].pOptParam = options_[i].data();
      OPTITEM& item = items_[i];
      item = OPTITEM{};
      item.cbSize = sizeof(OPTITEM);
      item.UserData = reinterpret_cast<ULONG_PTR>(&data_[i]);
      item.pName = r.name;
      item.Sel = r.sel;
      item.pOptType = &types_[i];
      item.DMPubID = r.pub;
    }
    param_.cbSize = sizeof param_;
    param_.hOEMHeap = heap_;
    param_.pDrvOptItems = items_.data();
    param_.cDrvOptItems = static_cast<DWORD>(items_.size());
  }
  ~DriverItems() { HeapDestroy(heap_); }
  OEMCUIPPARAM& param() { return param_; }
  OPTITEM& item(size_t i) { return items_[i]; }
  OPTPARAM& option(size_t item, size_t k) { return options_[item][k]; }
  HANDLE heap() const { return heap_; }
  // Names an option as a Japanese form list would.
  void NameOption(size_t item, size_t k, const char16_t* name) {
    names_.push_back(name);
    options_[item][k].pData = names_.back().data();
  }

 private:
  HANDLE heap_;
  std::vector<OPTITEM> items_;
  std::vector<USERDATA> data_;
  std::vector<OPTTYPE> types_;
  std::vector<std::vector<OPTPARAM>> options_;
  std::deque<std::u16string> names_;
  OEMCUIPPARAM param_{};
};

class RecordingDriver final : public ze::ComObject<IPrintOemDriverUI> {
 public:
  struct Update {
    std::string keyword;
    LONG sel;
    DWORD previous;
    bool hiddenDuringCall;
  };
  std::vector<Update> updates;
  std::vector<std::string> refused;
  std::map<std::string, std::string> settings;  // feature keyword -> option keyword

  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, LPCSTR feature, PVOID out, DWORD size, PDWORD needed,
                                                PDWORD options) override {
    auto it = feature ? settings.find(feature) : settings.end();
    if (it == settings.end()) return E_FAIL;
    if (needed) *needed = static_cast<DWORD>(it->second.size() + 1);
    if (options) *options = 1;
    if (!out || size < it->second.size() + 1) return E_FAIL;
    std::memcpy(out, it->second.c_str(), it->second.size() + 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, LPCSTR, LPCSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID, PVOID item, DWORD previous, DWORD) override {
    const auto* o = static_cast<const OPTITEM*>(item);
    const auto* data = reinterpret_cast<const USERDATA*>(o->UserData);
    const std::string keyword = data && data->pKeyWordName ? data->pKeyWordName : "(public)";
    updates.push_back({keyword, o->Sel, previous, (o->Flags & OPTIF_HIDE) != 0});
    for (const std::string& r : refused)
      if (r == keyword) return E_FAIL;
    return S_OK;
  }
};

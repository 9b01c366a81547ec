#pragma once
// The user paper list dialog (template 2000): the user's named paper sizes
// listed, added, replaced and deleted. It writes nothing itself: additions
// and changes go into a pending store, deletions of stored papers into a
// list, and at OK the list order; the caller stores the three (see
// paper_store.h) and frees them.

#include <string>
#include <vector>

#include "driver/common/dialogs/paper_store.h"
#include "platform/base/types.h"
#include "platform/memory/memory.h"
#include "platform/ui/window.h"

struct ModelCaps;
struct SizeLimits;

// The pending records of one opening: slots of a fixed record size in a
// movable block (32 at first, 16 more each time all are taken). A new
// record's provisional id is the one's complement of its slot.
class UserPaperStore {
 public:
  explicit UserPaperStore(size_t recordSize) : recordSize_(recordSize) {}
  UserPaperStore(const UserPaperStore&) = delete;
  UserPaperStore& operator=(const UserPaperStore&) = delete;
  // 1: replace the record with the same id (or add it with its id), the id;
  // 2: add it with a provisional id, that id; 3: free the slot holding its
  // id, 0. 0 as well when the store cannot be created or grown.
  SHORT Op(int operation, BYTE* record);
  // 0 with the record copied out when a handed-out slot holds `id`, else -1.
  int Find(BYTE* out, SHORT id) const;
  // Every held record in slot order.
  std::vector<std::vector<BYTE>> Held() const;
  LONG capacity() const { return capacity_; }
  LONG held() const { return held_; }

 private:
  BYTE* Slot(LONG k) const;
  size_t recordSize_;
  ze::GlobalBlock block_;
  LONG capacity_ = 0, held_ = 0, handedOut_ = 0;
};

struct UserPaperRequest {
  const ModelCaps* caps = nullptr;  // the model: its papers, limits and the stored list
  HMODULE strings = nullptr;
  WPARAM font = 0;
  WORD maxPapers = 0;  // the most papers the model lists
  SHORT width = 0, height = 0, unit = 0;  // shown while no paper is listed (0.1 mm; 1 inch)
  // Filled at OK: the list order, the pending records, the deleted ids.
  PaperListResult* result = nullptr;

  // A module with a model record of its own (the Strata module) sets
  // `caps` null and hands these in its place: the query over its user paper
  // list (the operations of QueryUserPaperList, asked with this request, so
  // that it filters by these limits), the custom size limits, the display
  // names of the model's paper rows, whether envelopes are offered and
  // whether a width above the height is allowed.
  WORD (*query)(const UserPaperRequest& q, WORD operation, WORD* out, WORD paperId) = nullptr;
  const SizeLimits* limits = nullptr;
  std::vector<std::u16string> modelPaperNames;
  bool envelopes = false;
  bool widerThanLong = false;
  // The Strata form: heights by the plain formulas (no 7.16-inch rule),
  // size edits of seven characters, the unit of two empty size edits
  // switched without a check, and empty fields when no stored paper is
  // listed (the width and height above unused).
  bool strataForm = false;
};

INT_PTR CALLBACK DialogDm_UdefPaper(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

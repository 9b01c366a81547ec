#pragma once
// The readers of a model's DefaultFile and CustomFile (CustomFile first,
// key by key, every key with its built-in value) and of the data module's
// blocks that both the Strata settings model and the XPS plug-in's use:
// text, number-text and Yes/No keys, row lists, the dither entries, the
// font substitutions and the custom-size limits.

#include <string>

#include "driver/core/model_files.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/base/types.h"

struct ModelFlagKey {
  DWORD bit;
  const char16_t* key;
};

// A text key, or `builtIn` when neither file has it.
std::u16string ReadModelText(const ModelFiles& f, LPCWSTR section, LPCWSTR key, LPCWSTR builtIn);
// A number written as text (decimal or "0x"), or `builtIn`.
LONG ReadModelNumberText(const ModelFiles& f, LPCWSTR section, LPCWSTR key, LONG builtIn);
// [PRINTERINFO] Yes/No keys: a key's bit from "Yes", none from "No", the
// bit of `builtIn` for anything else or a missing key.
DWORD ReadModelFlags(const ModelFiles& f, const ModelFlagKey* keys, size_t count, DWORD builtIn);
// A [PRINTERINFO] number list into `rows`: at most `capacity` entries,
// those that name no row of their table (`limit` or more) left out. The
// number kept.
WORD ReadModelRowList(const ModelFiles& f, LPCWSTR key, LPCWSTR builtIn, ze::Le32* rows, size_t capacity, DWORD limit);
void ReadModelPaperList(const ModelFiles& f, LPCWSTR sizeKey, LPCWSTR orderKey, LPCWSTR builtIn, LONG order,
                        PaperList& list);
void ReadModelIndexList(const ModelFiles& f, LPCWSTR key, LPCWSTR orderKey, LPCWSTR builtIn, DWORD limit,
                        IndexList& list);
// [DITHER] mesh and line entries as read (at most 32 each) and the block
// number each selects: 1..9 for mesh, 10..18 for line entries, an entry out
// of its range the middle block of its kind (6, 15); 0 past the entries.
void ReadModelDitherEntries(const ModelFiles& f, BYTE (&mesh)[32], BYTE (&line)[32], DWORD (&meshBlocks)[32],
                            DWORD (&lineBlocks)[32]);
// [SUBSTTABLE] of the DefaultFile: keys 1, 2, ... up to the first missing
// one; rows past it stay as they are.
void ReadModelSubstitutions(const ModelFiles& f, FontSubstRow (&rows)[32]);
// [USERFREESIZE]: the six sets of eight values, each with its built-in text.
void ReadModelSizeLimits(const ModelFiles& f, CustomSizeLimits& limits);
// Resource `id` of type 263 of the data module into `out`; a resource of
// any other size than a block is not one and leaves `out` as it was.
void LoadDataModuleBlock(const std::u16string& module, int id, StrataDitherTable& out);

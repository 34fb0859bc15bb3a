// korvatool search: a phrase in every sheet of a store (or of one volume), through the sheet
// selectors, with the word rules of the desktop's text search. The word index in the cache
// directory is used and brought up to date unless --no-index; --index names another index file.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desk/AppContext.h"
#include "platform/Convert.h"
#include "platform/DosFs.h"
#include "platform/Errors.h"
#include "search/SearchIndex.h"
#include "search/StoreSearch.h"
#include "store/Cluster.h"
#include "tool/Selectors.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

// Fills one list of hits in one of two ways, by reading the sheets or through the word index, and
// prints it the same way afterwards. The selectors go into ctx.criteria before TStoreSearch is
// built on it, so a bad selector value ends the run before the store is opened.
int RunSearch(const Args& args, VerbContext& vc) {
  if (args.positional.size() != 2) throw UsageError("expects STORE and PHRASE");
  if (args.Has("index") && args.Has("no-index")) throw UsageError("--index and --no-index exclude each other");
  const bool raw = args.Has("raw");
  VerbEnvironment env(vc);
  AppContext& ctx = env.Context();
  ApplySelectors(args, ctx.criteria, ctx.intl);
  auto store = OpenStoreArg(env, args.positional[0], vc);
  if (!store) return kExitCannotOpen;

  TStoreSearch search(*store, ctx.criteria);
  // Needs the opened store, since VolumeOption takes the number together with it. Without --volume
  // no restriction is set.
  if (args.Has("volume")) search.SetVolumes({VolumeOption(args, *store)});
  const std::string& phrase = args.positional[1];
  std::vector<TStoreHit> hits;
  if (args.Has("no-index")) {
    hits = search.Stream(phrase);
  } else {
    std::string path;
    // A file named with --index is used exactly as given; only the default path is derived from
    // the store's PRIME path.
    if (const auto file = args.Value("index")) {
      path = *file;
    } else {
      std::string native;
      // A PRIME path with no native form does not end the search: native stays empty and is passed
      // on like that.
      try {
        native = ctx.fs.NativeOrThrow(store->PrimePath());
      } catch (const EInOutError&) {
      }
      path = TSearchIndex::DefaultPathFor(native);
    }
    TSearchIndex index(path);
    hits = search.Indexed(phrase, index);
    // Ask only after Indexed has run. The message explains why the index was not used, while the
    // hits returned are still printed below.
    if (!search.UsedIndex() && !index.Why().empty())
      vc.err << "korvatool search: without the index: " << index.Why() << "\n";
  }
  for (const TStoreHit& hit : hits) PrintLine(vc, HitLine(hit), raw);
  // Compares the count before and after the report, so only damage reported by this call matters
  // here. Going from 2 to 3, for example, gives kExitFindings even when there are hits.
  const int damageBefore = vc.failuresReported;
  ReportDamageMet(vc, "search", *store);
  if (vc.failuresReported != damageBefore) return kExitFindings;
  return hits.empty() ? kExitFindings : kExitDone;
}

}  // namespace

KORVA_VERB({"search",
            "search STORE PHRASE [--volume N] [selectors] [--index FILE | --no-index] [--raw]",
            "every line on which PHRASE begins, in the sheets of every volume (or of volume N) "
            "through the sheet selectors: volume line, sheet title, line number (the title is line "
            "1) and the line, tab-separated; exit 0 with hits, 1 without. The first word must stand "
            "whole, the words after it may be the start of a word; case does not count",
            WithSelectors({{"volume", true, false, "only this volume (0-based index in the volume list)"},
                           {"index", true, false, "the word index file to use and keep up to date"},
                           {"no-index", false, false, "read every sheet instead of using the word index"},
                           kRawOption}),
            RunSearch});

}  // namespace korva::tool

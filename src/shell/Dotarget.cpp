/*
 * Builds the caption and lines of the target volume list once, in the constructor, by walking the
 * store's volume items in order.
 */
#include "shell/Dotarget.h"

#include "platform/PathText.h"

#include "store/Cluster.h"

namespace korva {

TShowTarget::TShowTarget(const TFileCluster& store) : caption_(ShownPathText(store.Directory())) {
  const TVolumeList& list = store.VolumeList();
  lines_.reserve(list.Count());
  for (const auto& item : list.Items()) lines_.push_back(item.line);
}

Font TShowTarget::ListFont() {
  Font f;
  f.name = kFontName;
  f.style = kFontItalic;
  return f;
}

}  // namespace korva

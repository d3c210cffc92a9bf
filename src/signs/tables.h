// The sign master file `sign` and the old sign file `signold` in its layout: fields, the
// fifteen index tags and their reindex programs.
#pragma once

#include <vector>

#include "frame/reindex.h"
#include "frame/tag_keys.h"

namespace tb::signs {

// The key part that sorts signs by log point: log_point as text 8 wide with 4 decimals.
inline constexpr const char* kLogPointKey = frame::keys::kLogPoint;

// The sign record layout, which `signold` and the picture file share.
std::vector<xbase::FieldDef> signFields();
// The fifteen tags of the sign layout, in build order.
std::vector<frame::TagDef> signTags();

frame::TableDef signTable();
frame::TableDef signoldTable();
// Rows for the table registry.
std::vector<frame::TableDef> signTableDefs();

// The reindex programs `sign` and `signold`.
frame::ReindexResult sign(const frame::ReindexEnv& env);

}  // namespace tb::signs

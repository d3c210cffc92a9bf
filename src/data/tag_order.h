// An order over one tag of a table's compound index.
#pragma once

#include <memory>
#include <string_view>

#include "data/record_store.h"
#include "xbase/compound_index.h"

namespace tb::data {

std::unique_ptr<Order> makeTagOrder(TableStore& store, xbase::CompoundIndex& index,
                                    std::string_view tag);

}  // namespace tb::data

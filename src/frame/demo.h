// A demo installation a newcomer can try: `control`, every shipped table, sample rows that
// refer to one another, the report layouts, the PDF folder and the marker template.
#pragma once

#include <filesystem>

#include "data/value.h"

namespace tb::frame {

inline constexpr const char* kDemoCompany = "Demo County Road Department";

// Writes the demo into folder (the program folder), copying the report layouts from
// layouts. Throws when folder already holds an installation or a file cannot be written.
void writeDemo(const std::filesystem::path& folder, const std::filesystem::path& layouts,
               data::Date today);

}  // namespace tb::frame

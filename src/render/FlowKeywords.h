#pragma once

#include <string>
#include <vector>

namespace tavrine::render {

// The 17 flow-control keywords in the order they are tried, as GBK texts. A trailing blank is part
// of a keyword where it has one; it keeps ".如果 " from matching inside ".如果真 ".
std::vector<std::string> builtInFlowKeywords();

}  // namespace tavrine::render

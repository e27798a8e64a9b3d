#pragma once

#include <cstddef>
#include <string>

namespace tavrine::bench {

// A deterministic, realistic Easy Language snippet of about `targetBytes` GBK bytes: program
// sets, subroutines, declarations, code with keywords, text constants and remarks.
std::string realisticSnippet(std::size_t targetBytes);

}  // namespace tavrine::bench

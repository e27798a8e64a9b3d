#pragma once

#include <string>
#include <vector>

namespace tavrine::render {

// One row of the support-library table: the library's file name and the name the page shows.
struct SupportLibrary {
    std::string fileName;
    std::string displayName;
};

// The 88 known support libraries in table order, as GBK texts.
std::vector<SupportLibrary> builtInSupportLibraries();

}  // namespace tavrine::render

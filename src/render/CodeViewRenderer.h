#pragma once

#include <string>

namespace tavrine {

struct RenderOptions {
    int declarationsOnly = 0;
};

// Placeholder until the table renderer lands: the page is the escaped raw text.
class CodeViewRenderer {
public:
    void renderText(const std::string& code, const RenderOptions& options);
    std::string assemblePage(bool creditFooter, bool rawTextSection);

private:
    std::string m_rawText;
};

}  // namespace tavrine

#include "render/CodeViewRenderer.h"

namespace tavrine {

void CodeViewRenderer::renderText(const std::string& code, const RenderOptions&) { m_rawText = code; }

std::string CodeViewRenderer::assemblePage(bool, bool rawTextSection) {
    return rawTextSection ? "<textarea>" + m_rawText + "</textarea>" : std::string();
}

}  // namespace tavrine

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/LineClassifier.h"

namespace tavrine::render {

// Options of one render.
struct RenderOptions {
    // True: local variables, code lines (version and support-library lines included) and blank
    // lines produce nothing, so only the declaration tables remain.
    bool declarationsOnly = false;
};

// Turns Easy Language code text (GBK, lines separated by CR LF, as the development environment
// copies it) into an HTML page imitating the environment's table display. One object serves any
// number of renders; each render replaces everything the previous one built.
class CodeViewRenderer {
  public:
    // Builds the renderer with its built-in flow-control keywords and support-library names.
    CodeViewRenderer();

    // Parses the whole code text and keeps the finished sections for assemblePage. Code that cannot
    // be laid out ends the render early and is reported by a banner on the page, never otherwise.
    void renderText(const std::string& gbkText, const RenderOptions& options);

    // Joins the sections of the last renderText into the page (GBK bytes, no head, no character
    // set). Only closes unclosed sections in place, so calling it again gives the same page.
    std::string assemblePage(bool creditFooter, bool rawTextSection);

  private:
    // Which tables are open; all false between renders.
    struct RenderState {
        bool programSetOpen = false;
        bool programSetVarHeader = false;
        bool subroutineOpen = false;
        bool parameterHeader = false;
        bool localsOpen = false;
        bool codeTableOpen = false;
        bool dataTypeOpen = false;
        bool constantsOpen = false;
        bool dllOpen = false;
    };

    // The columns of the declaration line being handled, views into that line.
    class Columns {
      public:
        void read(std::string_view line, std::size_t prefixLength);
        int count() const { return static_cast<int>(m_pieces.size()); }
        // Column k (1-based); empty when the line has fewer columns.
        std::string_view at(int k) const;
        void clear() { m_pieces.clear(); }

      private:
        std::vector<std::string_view> m_pieces;
    };

    void buildRawText(std::string_view code);
    void dispatchLine(std::string_view line);
    void closeOpenTables();
    void finishLibraryTable();

    // Declaration handlers, one per declaration prefix.
    void addProgramSet(std::string_view line);
    void addProgramSetVariable(std::string_view line);
    void addSubroutine(std::string_view line);
    void addParameter(std::string_view line);
    void addLocalVariable(std::string_view line);
    void addDataType(std::string_view line);
    void addMember(std::string_view line);
    void addConstant(std::string_view line);
    void addDllCommand(std::string_view line);
    void addDllParameter(std::string_view line);

    // Code handlers: statements, comments, flow control, version and support-library lines.
    void addCodeLine(std::string_view line, LineKind kind);
    void addBlankLine();
    void addSupportLibrary(std::string_view line);
    void appendCodeRow(std::string_view line);

    std::string m_rawText;
    std::string m_body;
    std::string m_constants;
    std::string m_dataTypes;
    std::string m_dllCommands;
    std::string m_libraryTable;
    std::string m_libraryRows;
    RenderOptions m_options;
    // Tells the kinds of line apart and decides their colours, as it does for the text page.
    LineClassifier m_classifier;
    std::vector<ColourMark> m_marks;  // of the code line being written
    bool m_fatalError = false;
    RenderState m_state;
    Columns m_columns;
};

}  // namespace tavrine::render

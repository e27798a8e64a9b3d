#pragma once

#include <string>
#include <string_view>

namespace tavrine::render {

// Where the credit footer links to: the community forum's address and the host name it shows.
inline constexpr std::string_view kForumAddress = "https://forum.example.org/";
inline constexpr std::string_view kForumHostName = "forum.example.org";

// The Chinese quotation marks “ and ” in GBK: one lead byte and two different second bytes.
inline constexpr char kQuoteLead = '\xA1';
inline constexpr char kOpeningQuoteTrail = '\xB0';
inline constexpr char kClosingQuoteTrail = '\xB1';

// The fixed pieces of HTML that the code view writes, as GBK bytes. They are kept in readable
// UTF-8 in the source and converted once, on first use.
struct PageTexts {
    // Shared by every table.
    std::string nbsp;
    std::string tableEnd;
    std::string tableEndWithBreak;
    std::string sectionBreak;
    std::string rowStart;
    std::string rowStartWide;   // "<tr  bgcolor=..." with two blanks, as the environment writes it
    std::string rowStartBlank;  // a row start ending with a blank, as parameter rows have it
    std::string cellSeparator;
    std::string cellSeparatorBlank;
    std::string remarkCell3;  // the remark cell spanning three columns
    std::string remarkCell3Blank;
    std::string remarkCell2;
    std::string rowEnd;
    std::string fontEnd;
    std::string navyFont;
    std::string blueFont;
    std::string greenFont;
    std::string maroonFont;
    std::string tealFont;
    std::string navyFontBlank;
    std::string blueFontBlank;
    std::string greenFontBlank;
    std::string centredCheckMark;
    std::string checkMark;
    std::string memberCheckMark;

    // Page assembly.
    std::string fatalErrorBanner;
    std::string libraryHeader;
    std::string knownLibraryMiddle;
    std::string knownLibraryEnd;
    std::string unlistedLibraryEnd;
    std::string rawTextOpening;
    std::string rawTextClosing;
    std::string creditFooterStart;
    std::string creditFooterMiddle;
    std::string creditFooterEnd;

    // Program set, subroutines and variables.
    std::string programSetHeader;
    std::string programSetVariableHeader;
    std::string subroutineHeader;
    std::string parameterHeader;
    std::string gapBeforeLocals;
    std::string localVariableHeader;

    // Data types, constants and DLL commands.
    std::string dataTypeHeader;
    std::string memberHeader;
    std::string constantsHeader;
    std::string dllCommandHeader;
    std::string libraryFileOpening;
    std::string commandNameOpening;
    std::string dllParameterHeader;

    // Code lines.
    std::string codeTableOpening;
    std::string codeRowStart;
    std::string codeRowEnd;
    std::string remarkRowEnd;
    std::string blankRow;
    std::string gapAfterLocals;
    std::string lessThan;
    std::string greaterThan;
    std::string ampersand;

    // The attribute words the declaration handlers look for.
    std::string wordPublic;
    std::string wordByReference;
    std::string wordNullable;
    std::string wordArray;
    std::string wordStatic;
    std::string wordByAddress;
};

// The pieces, converted on the first call; valid for the whole run.
const PageTexts& pageTexts();

}  // namespace tavrine::render

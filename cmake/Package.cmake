# `make deb`: CPack's DEB generator packs what `cmake --install` puts under /usr into
# tavrine_<version>_<arch>.deb. CPack picks the programs out with `file`, and dpkg-shlibdeps
# (dpkg-dev) reads the libraries for Depends from them, so Depends follows what is linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrine)
set(CPACK_PACKAGE_VENDOR "Tavrine developers")
set(CPACK_PACKAGE_CONTACT "Tavrine developers <developers@tavrine.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Collect and arrange Easy Language code snippets")
# Wrapped within 80 columns, as Debian's tools show it.
set(CPACK_PACKAGE_DESCRIPTION
  "Tavrine keeps Easy Language (易语言) code snippets in one tree of folders
and typed snippets, stored in one SQLite file, and shows the selected snippet
as plain text edited in place and as a page that imitates the IDE's table
display. Nodes are created, renamed, moved with their branches and searched
by plain text, wildcards or regular expressions; code pasted from the
clipboard becomes new nodes.
.
tavrine-render turns code text into the page on standard output;
tavrine-store works on a store from the shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build's debug information would make the programs over twenty times larger.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The pictures are SVG, drawn by Qt's SVG icon engine, a plugin loaded at run time that no program
# links, so dpkg-shlibdeps cannot see it; nor the toolkit's own Chinese translations (the
# standard buttons, the file dialogs), which are data files read at start.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n")
# The tree and the page are written in Chinese, with a font the desktop may lack.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
